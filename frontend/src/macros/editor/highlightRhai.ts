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
export const needsTrailingLine = (text: string) => text === "" || text.endsWith("\n");

export function withTrailingLine(html: string, text: string): string {
  return needsTrailingLine(text) ? html + "\n" : html;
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

/** One run of a layer's text: plain (cls null) or wrapped in an element of that class. */
export interface LayerSegment {
  text: string;
  cls: string | null;
}

/** The highlight layer's runs for the whole text, in one pass. */
export function highlightSegments(text: string): LayerSegment[] {
  const out: LayerSegment[] = [];
  let plain = "";
  let last = 0;
  for (const match of text.matchAll(TOKEN)) {
    const token = match[0];
    const start = match.index;
    plain += text.slice(last, start);
    const cls = tokenClass(token);
    if (cls) {
      if (plain !== "") out.push({ text: plain, cls: null });
      out.push({ text: token, cls });
      plain = "";
    } else {
      plain += token;
    }
    last = start + token.length;
  }
  plain += text.slice(last);
  if (plain !== "") out.push({ text: plain, cls: null });
  return out;
}

/** The runs as marked-up text (escaped), the form the layer shows. */
export function segmentsToMarkup(segments: readonly LayerSegment[], text: string, tag = "span"): string {
  let html = "";
  for (const s of segments) {
    html += s.cls ? `<${tag} class="${s.cls}">${escapeLayerText(s.text)}</${tag}>` : escapeLayerText(s.text);
  }
  return withTrailingLine(html, text);
}

export function highlightRhai(text: string): string {
  return segmentsToMarkup(highlightSegments(text), text);
}

/** Lines are counted by line feeds; an empty text still has one. */
export function lineCount(text: string): number {
  let lines = 1;
  for (let i = text.indexOf("\n"); i !== -1; i = text.indexOf("\n", i + 1)) lines++;
  return lines;
}
