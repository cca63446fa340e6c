// The user's collation: a locale-aware comparison at default strength (case
// and accents only break ties, digits compare one by one).

const collator = new Intl.Collator(undefined);

/** Compares two texts in the user's collation; a missing text reads as the empty text. */
export function compareText(a: string | null | undefined, b: string | null | undefined): number {
  return collator.compare(a ?? "", b ?? "");
}
