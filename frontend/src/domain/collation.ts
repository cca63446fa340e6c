// The user's collation: a locale-aware comparison at default strength (case
// and accents only break ties, digits compare one by one), in the language the
// interface is shown in. Never the process locale: under C or POSIX it orders
// by code point, upper case before every lower case letter.

export type CollationLanguage = "de" | "en";

let language: CollationLanguage = "de";
let collator = new Intl.Collator(language);

/** Makes `lang` (the interface language; anything else reads as German) the collation's language. */
export function setCollationLanguage(lang: string): void {
  const next: CollationLanguage = lang === "en" ? "en" : "de";
  if (next === language) return;
  language = next;
  collator = new Intl.Collator(next);
}

/** The language texts are compared in now; caches of an order are kept per language. */
export function collationLanguage(): CollationLanguage {
  return language;
}

/** Compares two texts in the user's collation; a missing text reads as the empty text. */
export function compareText(a: string | null | undefined, b: string | null | undefined): number {
  return collator.compare(a ?? "", b ?? "");
}

/**
 * Sorts `items` in place, stably, by a text of each in the user's collation.
 * The distinct texts are ranked once, so a long list with few distinct texts
 * (dates, import times) costs few collator calls; the items are then placed
 * by a counting sort over the ranks, linear and stable, with no object per item.
 */
export function sortByText<T>(items: T[], text: (item: T) => string | null | undefined): T[] {
  const texts = items.map((item) => text(item) ?? "");
  const ranks = new Map<string, number>();
  for (const t of texts) ranks.set(t, 0);
  const keys = [...ranks.keys()].sort(compareText);
  keys.forEach((key, rank) => ranks.set(key, rank));
  const next = new Int32Array(keys.length + 1);
  const rankOf = new Int32Array(items.length);
  texts.forEach((t, i) => {
    const rank = ranks.get(t)!;
    rankOf[i] = rank;
    next[rank + 1]++;
  });
  for (let r = 1; r <= keys.length; r++) next[r] += next[r - 1];
  const sorted = new Array<T>(items.length);
  for (let i = 0; i < items.length; i++) sorted[next[rankOf[i]]++] = items[i];
  for (let i = 0; i < items.length; i++) items[i] = sorted[i];
  return items;
}
