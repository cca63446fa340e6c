// Fixed tables of the find statistics: bands, compass sectors, container colours.
import type { Band } from "./findStatisticsTypes";

export interface BandSpec {
  key: string;
  labelDe: string;
  labelEn: string;
  below: number; // exclusive upper limit; Infinity for the last band
  color: string;
}

export const ELEVATION_BANDS: BandSpec[] = [
  { key: "lt100", labelDe: "< 100 m", labelEn: "< 100 m", below: 100, color: "#06b6d4" },
  { key: "100_250", labelDe: "100 – 250 m", labelEn: "100 – 250 m", below: 250, color: "#10b981" },
  { key: "250_500", labelDe: "250 – 500 m", labelEn: "250 – 500 m", below: 500, color: "#84cc16" },
  { key: "500_1000", labelDe: "500 – 1.000 m", labelEn: "500 – 1,000 m", below: 1000, color: "#f59e0b" },
  { key: "1000_2000", labelDe: "1.000 – 2.000 m", labelEn: "1,000 – 2,000 m", below: 2000, color: "#f97316" },
  { key: "gt2000", labelDe: "> 2.000 m", labelEn: "> 2,000 m", below: Infinity, color: "#ef4444" },
];

export const DISTANCE_BANDS: BandSpec[] = [
  { key: "lt10", labelDe: "< 10 km", labelEn: "< 10 km", below: 10, color: "#10b981" },
  { key: "10_50", labelDe: "10 – 50 km", labelEn: "10 – 50 km", below: 50, color: "#06b6d4" },
  { key: "50_200", labelDe: "50 – 200 km", labelEn: "50 – 200 km", below: 200, color: "#3b82f6" },
  { key: "200_500", labelDe: "200 – 500 km", labelEn: "200 – 500 km", below: 500, color: "#8b5cf6" },
  { key: "500_1000", labelDe: "500 – 1.000 km", labelEn: "500 – 1,000 km", below: 1000, color: "#f59e0b" },
  { key: "gt1000", labelDe: "> 1.000 km", labelEn: "> 1,000 km", below: Infinity, color: "#ef4444" },
];

export const COMPASS_SECTORS = [
  { key: "N", labelDe: "Nord (N)", labelEn: "North (N)" },
  { key: "NE", labelDe: "Nordost (NO)", labelEn: "Northeast (NE)" },
  { key: "E", labelDe: "Ost (O)", labelEn: "East (E)" },
  { key: "SE", labelDe: "Südost (SO)", labelEn: "Southeast (SE)" },
  { key: "S", labelDe: "Süd (S)", labelEn: "South (S)" },
  { key: "SW", labelDe: "Südwest (SW)", labelEn: "Southwest (SW)" },
  { key: "W", labelDe: "West (W)", labelEn: "West (W)" },
  { key: "NW", labelDe: "Nordwest (NW)", labelEn: "Northwest (NW)" },
];

/** The values counted into their bands (the first band whose limit lies above), with shares of all. */
export function countBands(specs: BandSpec[], values: number[]): { bands: Band[]; max: number } {
  const counts = specs.map(() => 0);
  for (const v of values) {
    const i = specs.findIndex((s) => v < s.below);
    counts[i < 0 ? specs.length - 1 : i] += 1;
  }
  const bands = specs.map((s, i) => ({
    key: s.key,
    labelDe: s.labelDe,
    labelEn: s.labelEn,
    count: counts[i],
    pct: values.length ? (counts[i] / values.length) * 100 : 0,
    color: s.color,
  }));
  return { bands, max: Math.max(1, ...counts) };
}

/** The colour of a container size by the words of its name. */
export function containerColor(text: string): string {
  const t = text.toLowerCase();
  if (t.includes("micro")) return "#3b82f6";
  if (t.includes("small") || t.includes("klein")) return "#10b981";
  if (t.includes("regular") || t.includes("normal")) return "#f59e0b";
  if (t.includes("large") || t.includes("groß")) return "#ef4444";
  if (t.includes("virtual")) return "#8b5cf6";
  if (t.includes("other") || t.includes("andere")) return "#06b6d4";
  return "#64748b";
}
