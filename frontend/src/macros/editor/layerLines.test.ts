import { describe, expect, it } from "vitest";
import { highlightSegments } from "./highlightRhai";
import { splitIntoLines, updateLayer } from "./layerLines";

const render = (layer: HTMLElement, text: string) => updateLayer(layer, splitIntoLines(highlightSegments(text)));

describe("the layer kept line by line", () => {
  it.each([
    ["", [""]],
    ["a", ["a"]],
    ["a\n", ["a", ""]],
    ["/* x\ny */ z", ["/* x", "y */ z"]],
  ])("splits %j into lines %j", (text, expected) => {
    expect(splitIntoLines(highlightSegments(text)).map((l) => l.runs.map((r) => r.text).join(""))).toEqual(expected);
  });

  it("shows the same text and tokens as the whole-text markup after any sequence of edits", () => {
    const layer = document.createElement("pre");
    const edits = ["let a = 1;\n", "let a = 1;\nprint(a);\n", "// x\nlet a = 1;\nprint(a);\n", "// x\nlet a = 1;\n", "/* open\nlet a = 1;\n", "", "x"];
    for (const text of edits) {
      render(layer, text);
      const tokens = [...layer.querySelectorAll("[class]")].map((e) => [e.className, e.textContent]);
      expect(tokens).toEqual(highlightSegments(text).filter((s) => s.cls).map((s) => [s.cls, s.text]));
      expect([...layer.children].map((line) => line.textContent)).toEqual(text.split("\n"));
    }
  });

  it("keeps the elements of unchanged lines", () => {
    const layer = document.createElement("pre");
    render(layer, "let a = 1;\nlet b = 2;\nlet c = 3;\n");
    const [first, , third] = [...layer.children];
    render(layer, "let a = 1;\nlet b = 22;\nlet c = 3;\n");
    expect(layer.children[0]).toBe(first);
    expect(layer.children[2]).toBe(third);
    expect(layer.children[1].textContent).toBe("let b = 22;");
  });
});
