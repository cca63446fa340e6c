import { MACRO_BUILTINS, RHAI_KEYWORDS } from "./rhaiWords";

const keywords = new Set(RHAI_KEYWORDS);
const builtins = new Set(MACRO_BUILTINS);

// Alternatives in order: line comment, block comment, double- and
// single-quoted strings with escapes, a whole-word number, a whole-word
// identifier. An unclosed comment or string matches none of them, so its
// characters are scanned on as ordinary text.
const TOKEN =
  /\/\/[^\n]*|\/\*[\s\S]*?\*\/|"(?:[^"\\]|\\[\s\S])*"|'(?:[^'\\]|\\[\s\S])*'|\b\d+(?:\.\d+)?\b|\b[A-Za-z_][A-Za-z0-9_]*\b/g;

export function escapeLayerText(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

/** A layer under the text area must keep the height of its last, empty line. */
export function withTrailingLine(html: string, text: string): string {
  return text === "" || text.endsWith("\n") ? html + "\n" : html;
}

function tokenClass(token: string): string | null {
  if (token.startsWith("//") || token.startsWith("/*")) return "tok-comment";
  const first = token[0];
  if (first === '"' || first === "'") return "tok-string";
  if (first >= "0" && first <= "9") return "tok-number";
  if (keywords.has(token)) return "tok-keyword";
  if (builtins.has(token)) return "tok-builtin";
  return null;
}

/** The highlight layer's markup for the whole text, in one pass. */
export function highlightRhai(text: string): string {
  let html = "";
  let last = 0;
  for (const match of text.matchAll(TOKEN)) {
    const token = match[0];
    const start = match.index;
    html += escapeLayerText(text.slice(last, start));
    const cls = tokenClass(token);
    html += cls ? `<span class="${cls}">${escapeLayerText(token)}</span>` : escapeLayerText(token);
    last = start + token.length;
  }
  html += escapeLayerText(text.slice(last));
  return withTrailingLine(html, text);
}

/** Lines are counted by line feeds; an empty text still has one. */
export function lineCount(text: string): number {
  let lines = 1;
  for (let i = text.indexOf("\n"); i !== -1; i = text.indexOf("\n", i + 1)) lines++;
  return lines;
}
