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
 * The text content of stored HTML. The markup is parsed into a detached
 * document that never runs scripts or loads resources, and only its text
 * nodes are read; nothing of it ever reaches the live page.
 */
export function htmlToText(text: string): string {
  if (!text.includes("<")) return text;
  const doc = new DOMParser().parseFromString(text, "text/html");
  const body = doc.body;
  const content = body ? (body.textContent ?? "") : "";
  return content.replace(/\n{3,}/g, "\n\n").trim();
}
