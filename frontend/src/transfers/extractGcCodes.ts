/** "GC" and 1 to 8 ASCII letters or digits, the whole piece, any letter case. */
const gcCodePattern = /^gc[a-z0-9]{1,8}$/i;

/** The GC codes of a text, upper-cased, each once, in the order they first appear. */
export function extractGcCodes(text: string): string[] {
  const seen = new Set<string>();
  const codes: string[] = [];
  for (const piece of text.split(/[^A-Za-z0-9]+/)) {
    if (!gcCodePattern.test(piece)) continue;
    const code = piece.toUpperCase();
    if (seen.has(code)) continue;
    seen.add(code);
    codes.push(code);
  }
  return codes;
}
