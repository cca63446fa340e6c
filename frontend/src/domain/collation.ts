// The user's collation: a locale-aware comparison at default strength (case
// and accents only break ties, digits compare one by one).

const collator = new Intl.Collator(undefined);

/** Compares two texts in the user's collation; a missing text reads as the empty text. */
export function compareText(a: string | null | undefined, b: string | null | undefined): number {
  return collator.compare(a ?? "", b ?? "");
}

/**
 * Sorts `items` in place, stably, by a text of each in the user's collation.
 * The distinct texts are ranked once, so a long list with few distinct texts
 * (dates, import times) costs few collator calls.
 */
export function sortByText<T>(items: T[], text: (item: T) => string | null | undefined): T[] {
  const ranks = new Map<string, number>();
  for (const item of items) ranks.set(text(item) ?? "", 0);
  [...ranks.keys()].sort(compareText).forEach((key, rank) => ranks.set(key, rank));
  const keyed = items.map((item, index) => ({ item, index, rank: ranks.get(text(item) ?? "")! }));
  keyed.sort((a, b) => a.rank - b.rank || a.index - b.index);
  keyed.forEach((k, i) => (items[i] = k.item));
  return items;
}
