// Small helpers shared by the formatters of both text tables.

/** Singular only for exactly 1; 0 and every other count take the plural. */
export function plural(count: number, one: string, many: string): string {
  return count === 1 ? one : many;
}

/** A count with German digit grouping (1.234). */
export function groupDe(n: number): string {
  return n.toLocaleString("de-DE");
}

/** A count with English digit grouping (1,234). */
export function groupEn(n: number): string {
  return n.toLocaleString("en-US");
}

/** A count with the digit grouping of the interface's language. */
export function groupDigits(n: number, lang: string): string {
  return lang === "de" ? groupDe(n) : groupEn(n);
}

/** The parts that are present, joined by the given separator. */
export function joinParts(parts: Array<string | false | null | undefined>, separator: string): string {
  return parts.filter((p): p is string => !!p).join(separator);
}
