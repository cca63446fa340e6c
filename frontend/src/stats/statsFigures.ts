// Figures the statistics cards and the statistics page derive alike from the
// computed statistics: the finds tier, coverage texts, column heights,
// compass wedges, ages and the attribute rows.
import type { UiTextTable } from "../i18n/uiTexts";
import type { FindStatistics } from "./findStatisticsTypes";
import { formatCount, formatDecimal } from "./statsFormat";

export type TierKey = "diamond" | "ruby" | "platinum" | "gold" | "silver" | "bronze";

export interface FindsTier {
  key: TierKey;
  /** The colour of the tier's name on the card in the tab. */
  color: string;
  /** Background, border and accent of the tier's card in the page. */
  bg: string;
  border: string;
  accent: string;
}

const TIERS: Array<FindsTier & { from: number }> = [
  { key: "diamond", from: 10000, color: "#38bdf8", bg: "#eff6ff", border: "#93c5fd", accent: "#1d4ed8" },
  { key: "ruby", from: 5000, color: "#f87171", bg: "#fef2f2", border: "#fca5a5", accent: "#b91c1c" },
  { key: "platinum", from: 2500, color: "#a78bfa", bg: "#f5f3ff", border: "#c4b5fd", accent: "#6d28d9" },
  { key: "gold", from: 1000, color: "#fbbf24", bg: "#fffbeb", border: "#fcd34d", accent: "#b45309" },
  { key: "silver", from: 500, color: "#94a3b8", bg: "#f8fafc", border: "#cbd5e1", accent: "#475569" },
  { key: "bronze", from: 0, color: "#fb923c", bg: "#fff7ed", border: "#fdba74", accent: "#c2410c" },
];

/** The tier of a number of finds: Bronze below 500 up to Diamond from 10,000 on. */
export function findsTier(totalFound: number): FindsTier {
  const { from: _from, ...tier } = TIERS.find((x) => totalFound >= x.from) ?? TIERS[TIERS.length - 1];
  return tier;
}

export function tierName(key: TierKey, t: UiTextTable): string {
  const names: Record<TierKey, string> = {
    diamond: t.statsTierDiamond,
    ruby: t.statsTierRuby,
    platinum: t.statsTierPlatinum,
    gold: t.statsTierGold,
    silver: t.statsTierSilver,
    bronze: t.statsTierBronze,
  };
  return names[key];
}

/** Below a coverage badge: the loops when complete at least once, else the rounded share. */
export function coverageSub(filled: number, total: number, loops: number, t: UiTextTable): string {
  if (loops > 0) return t.statsBadgeLoops(loops);
  return `${Math.round(total > 0 ? (filled / total) * 100 : 0)} %`;
}

/** Height of a column in percent of its chart: at least `min` for a count above 0, 0 for none. */
export function columnHeight(count: number, largest: number, min: number): number {
  if (count <= 0 || largest <= 0) return 0;
  return Math.max(min, (count / largest) * 100);
}

/** A cumulative count as "12.3k" (German "12,3k") from 1000 on, else the number itself. */
export function thousandsLabel(count: number, lang: string): string {
  return count >= 1000 ? `${formatDecimal(count / 1000, lang, 1)}k` : formatCount(count, lang);
}

/** An age in days as years with one decimal: "3,2 J." / "3.2 yr". */
export function ageYearsText(days: number, lang: string, t: UiTextTable): string {
  return `${formatDecimal(days / 365.25, lang, 1)} ${t.statsYearsShort}`;
}

/** The short direction inside a sector label's brackets: "Nordost (NO)" gives "NO". */
export function sectorShort(label: string): string {
  const m = /\(([^)]+)\)\s*$/.exec(label);
  return m ? m[1] : label;
}

/**
 * The wedge of one compass sector: from the centre out to radius r, 20° either
 * side of the direction (degrees clockwise from north). Null for a radius too
 * small to draw.
 */
export function compassWedgePath(cx: number, cy: number, r: number, direction: number, halfWidth = 20): string | null {
  if (!(r > 0.5)) return null;
  const point = (deg: number) => {
    const rad = ((deg - 90) * Math.PI) / 180;
    return `${(cx + r * Math.cos(rad)).toFixed(2)} ${(cy + r * Math.sin(rad)).toFixed(2)}`;
  };
  return `M ${cx.toFixed(2)} ${cy.toFixed(2)} L ${point(direction - halfWidth)} A ${r.toFixed(2)} ${r.toFixed(2)} 0 0 1 ${point(direction + halfWidth)} Z`;
}

export type AttributeMode = "all" | "yes" | "no";

/** The first 15 of the top attributes that pass the yes/no switch. */
export function attributeRows(list: FindStatistics["topAttributes"], mode: AttributeMode): FindStatistics["topAttributes"] {
  return list.filter((a) => mode === "all" || (mode === "yes" ? a.inc : !a.inc)).slice(0, 15);
}

/** The largest month cell over all years, at least 1. */
export function largestMonthCell(years: FindStatistics["years"]): number {
  return Math.max(1, ...years.flatMap((y) => y.months));
}
