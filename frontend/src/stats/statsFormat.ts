// Display texts of the statistics: numbers in the language's grouping, fixed
// decimals with a German decimal comma, dates, and the heat levels of cells.

export type Lang = "de" | "en";

const locale = (lang: string) => (lang === "de" ? "de-DE" : "en-US");

/** A whole number with the language's digit grouping. */
export function formatCount(n: number, lang: string): string {
  return Math.round(n).toLocaleString(locale(lang));
}

/** Fixed decimals, the first point a comma in German; "–" for no value. */
export function formatDecimal(value: number | null | undefined, lang: string, decimals = 2): string {
  if (value === null || value === undefined || !Number.isFinite(value)) return "–";
  const text = value.toFixed(decimals);
  return lang === "de" ? text.replace(".", ",") : text;
}

/** Difficulty and terrain steps with one decimal. */
export function formatStep(value: number, lang: string): string {
  return formatDecimal(value, lang, 1);
}

/** DD.MM.YYYY in German, YYYY-MM-DD unchanged in English. */
export function formatIsoDate(iso: string | null | undefined, lang: string): string {
  if (!iso) return "–";
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(iso);
  if (!m || lang !== "de") return iso;
  return `${m[3]}.${m[2]}.${m[1]}`;
}

/** A share of a whole in percent with one decimal, "0" for an empty whole. */
export function sharePct(part: number, whole: number): number {
  return whole > 0 ? (part / whole) * 100 : 0;
}

/** Heat level 0-4 of a matrix, calendar or year cell on the logarithmic scale of the largest. */
export function heatLevel(count: number, largest: number): number {
  if (count <= 0) return 0;
  if (largest <= 1) return 3;
  const r = Math.log(1 + count) / Math.log(1 + largest);
  if (r < 0.25) return 1;
  if (r < 0.5) return 2;
  if (r < 0.78) return 3;
  return 4;
}

/** Bar width in percent: at least `min` for a count above 0. */
export function barWidth(count: number, largest: number, min = 2): number {
  if (count <= 0 || largest <= 0) return 0;
  return Math.max(min, (count / largest) * 100);
}
