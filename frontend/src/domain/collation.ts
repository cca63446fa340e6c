// The user's collation: a locale-aware comparison at default strength (case
// and accents only break ties, digits compare one by one).
//
// Sorting a large list calls the comparison millions of times, and the
// locale comparison is slow. For German and English the order of the first
// primary letters is known: blank < digits < letters, letters without case
// and accents. `collationKey` takes the primary letters of the longest prefix
// made only of such characters; two keys that differ inside both prefixes
// decide the order exactly as the collation would, and everything else goes
// to the locale comparison.

const collator = new Intl.Collator(undefined);
const language = collator.resolvedOptions().locale.split("-")[0];
const fastPathLanguages = new Set(["de", "en"]);

/** Compares two texts in the user's collation; a missing text reads as the empty text. */
export function compareText(a: string | null | undefined, b: string | null | undefined): number {
  return collator.compare(a ?? "", b ?? "");
}

// Primary letter of each character the prefix may hold ("ß" is two).
const PRIMARY = new Map<string, string>();
for (const ch of " 0123456789abcdefghijklmnopqrstuvwxyz") PRIMARY.set(ch, ch);
for (const ch of "abcdefghijklmnopqrstuvwxyz") PRIMARY.set(ch.toUpperCase(), ch);
const ACCENTED: Record<string, string> = { a: "äàáâãå", c: "ç", e: "éèêë", i: "íìîï", n: "ñ", o: "öòóôõ", u: "üùúû", y: "ýÿ" };
for (const [base, variants] of Object.entries(ACCENTED)) {
  for (const ch of variants) {
    PRIMARY.set(ch, base);
    PRIMARY.set(ch.toUpperCase(), base);
  }
}
PRIMARY.set("ß", "ss");

export interface CollationKey {
  text: string;
  /** Primary letters of the known prefix. */
  primary: string;
  /** Whether the whole text is known (no character left to the locale comparison). */
  complete: boolean;
}

export function collationKey(text: string): CollationKey {
  let primary = "";
  let i = 0;
  if (fastPathLanguages.has(language)) {
    for (; i < text.length; i++) {
      const p = PRIMARY.get(text[i]);
      if (p === undefined) break;
      primary += p;
    }
  }
  return { text, primary, complete: i === text.length };
}

/** The same order as `compareText`, decided from the keys where they suffice. */
export function compareKeys(a: CollationKey, b: CollationKey): number {
  const n = Math.min(a.primary.length, b.primary.length);
  for (let i = 0; i < n; i++) {
    const x = a.primary.charCodeAt(i);
    const y = b.primary.charCodeAt(i);
    if (x !== y) return x < y ? -1 : 1;
  }
  // One complete text whose letters run out first sorts before the other.
  if (a.complete && a.primary.length < b.primary.length) return -1;
  if (b.complete && b.primary.length < a.primary.length) return 1;
  return collator.compare(a.text, b.text);
}
