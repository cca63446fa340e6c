// Texts of hints, encoded logs and stored descriptions.

function rotate(code: number, base: number): number {
  return ((code - base + 13) % 26) + base;
}

/** ROT13 of ASCII letters outside brackets; "[" and "]" switch it off and on (no nesting). */
export function rot13Text(text: string): string {
  let inside = false;
  let out = "";
  for (const ch of text) {
    if (ch === "[") inside = true;
    else if (ch === "]") inside = false;
    const code = ch.charCodeAt(0);
    if (!inside && code >= 65 && code <= 90) out += String.fromCharCode(rotate(code, 65));
    else if (!inside && code >= 97 && code <= 122) out += String.fromCharCode(rotate(code, 97));
    else out += ch;
  }
  return out;
}

/**
 * Elements that stand on lines of their own: their text is set apart from what
 * comes before and after by a line break. The back end's index text
 * (html_to_plain_text) separates the same elements, by a blank.
 */
const lineElements = new Set([
  "address", "article", "aside", "blockquote", "br", "caption", "center", "dd", "details", "dialog", "div", "dl",
  "dt", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header",
  "hgroup", "hr", "legend", "li", "main", "menu", "nav", "ol", "p", "pre", "section", "summary", "table", "tbody",
  "tfoot", "thead", "tr", "ul",
]);
/** Table cells in a row are set apart by a blank. */
const cellElements = new Set(["td", "th"]);

function appendBreak(parts: string[]): void {
  const last = parts.length > 0 ? parts[parts.length - 1] : "\n";
  if (!last.endsWith("\n")) parts.push("\n");
}

function appendText(node: Node, parts: string[]): void {
  for (let child = node.firstChild; child; child = child.nextSibling) {
    if (child.nodeType === Node.TEXT_NODE || child.nodeType === Node.CDATA_SECTION_NODE) {
      parts.push(child.nodeValue ?? "");
      continue;
    }
    if (child.nodeType !== Node.ELEMENT_NODE) continue;
    const name = (child as Element).localName;
    if (lineElements.has(name)) {
      if (name === "br") parts.push("\n");
      else appendBreak(parts);
      appendText(child, parts);
      if (name !== "br") appendBreak(parts);
    } else {
      const last = parts.length > 0 ? parts[parts.length - 1] : "";
      if (cellElements.has(name) && last !== "" && !/\s$/.test(last)) parts.push(" ");
      appendText(child, parts);
    }
  }
}

/**
 * The text of stored HTML as a reader of the listing sees it: the text nodes
 * in order, with a line break around each element that stands on lines of its
 * own and a blank between table cells. The markup is parsed into a detached
 * document that never runs scripts or loads resources, and only its text
 * nodes are read; nothing of it ever reaches the live page.
 */
export function htmlToText(text: string): string {
  if (!text.includes("<")) return text;
  const doc = new DOMParser().parseFromString(text, "text/html");
  const parts: string[] = [];
  if (doc.body) appendText(doc.body, parts);
  return parts.join("").replace(/[ \t]+\n/g, "\n").replace(/\n{3,}/g, "\n\n").trim();
}
