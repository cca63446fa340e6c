import { describe, expect, it } from "vitest";
import { highlightRhai, lineCount } from "./highlightRhai";
import { MACRO_BUILTINS, RHAI_KEYWORDS } from "./rhaiWords";

const span = (cls: string, text: string) => `<span class="tok-${cls}">${text}</span>`;

describe("highlightRhai", () => {
  it.each([
    ["empty text is one line feed", "", "\n"],
    ["line comment", "// hello world", span("comment", "// hello world")],
    ["block comment across lines", "/* a\nb */x", span("comment", "/* a\nb */") + "x"],
    ["let with a single-quoted letter", "let c = 'a';", `${span("keyword", "let")} c = ${span("string", "'a'")};`],
    ["double-quoted string with an escape", '"a\\"b"', span("string", '"a\\"b"')],
    ["a decimal number is one token", "12.5", span("number", "12.5")],
    ["digits inside a word are no number", "x12", "x12"],
    ["built-ins", "print(browser_eval())", `${span("builtin", "print")}(${span("builtin", "browser_eval")}())`],
    ["capitalised words stay plain", "Print Let", "Print Let"],
    ["unclosed string is scanned as text", '"abc let', `"abc ${span("keyword", "let")}`],
    ["unclosed block comment is scanned as text", "/* if", `/* ${span("keyword", "if")}`],
    ["backquoted strings have no colour", "`x`", "`x`"],
    ["markup is escaped", "a < b && c > d", "a &lt; b &amp;&amp; c &gt; d"],
    ["escaped inside tokens", '"<b>"', span("string", '"&lt;b&gt;"')],
    ["final line feed kept", "let\n", `${span("keyword", "let")}\n\n`],
    ["a string holding a comment is a string", '"// no"', span("string", '"// no"')],
  ])("%s", (_name, text, html) => {
    expect(highlightRhai(text)).toBe(html);
  });

  it("knows exactly the 20 keywords and 106 built-ins", () => {
    expect(new Set(RHAI_KEYWORDS).size).toBe(20);
    expect(new Set(MACRO_BUILTINS).size).toBe(106);
    for (const word of RHAI_KEYWORDS) expect(highlightRhai(word)).toBe(span("keyword", word));
    for (const word of MACRO_BUILTINS) expect(highlightRhai(word)).toBe(span("builtin", word));
  });
});

describe("lineCount", () => {
  it.each([
    ["", 1],
    ["a", 1],
    ["a\n", 2],
    ["a\nb\nc", 3],
  ])("%j has %i lines", (text, lines) => {
    expect(lineCount(text)).toBe(lines);
  });
});
