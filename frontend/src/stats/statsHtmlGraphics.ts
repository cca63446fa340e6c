// The badge cards, the compass rose and the country maps of the statistics page.
import type { CountryAggregation } from "../domain/countries";
import { formatDistance, formatElevation } from "../domain/numbers";
import type { UiTextTable } from "../i18n/uiTexts";
import { MAP_VIEW_BOX, countryMapElements, countryMapLabel, type MapView } from "./countryMapModel";
import type { FindStatistics } from "./findStatisticsTypes";
import { htmlEscape } from "./statsHtmlParts";
import { compassWedgePath, coverageSub, findsTier, sectorShort, tierName } from "./statsFigures";
import { formatCount, formatIsoDate } from "./statsFormat";

export interface BadgeCard {
  title: string;
  value: string;
  sub: string;
  bg: string;
  border: string;
  accent: string;
}

const GREEN = { bg: "#ecfdf5", border: "#6ee7b7", accent: "#047857" };
const PLAIN = { bg: "#f8fafc", border: "#cbd5e1", accent: "#334155" };
const GOLD = { bg: "#fffbeb", border: "#fcd34d", accent: "#b45309" };
const ORANGE = { bg: "#fff7ed", border: "#fdba74", accent: "#c2410c" };
const BLUE = { bg: "#eff6ff", border: "#93c5fd", accent: "#1d4ed8" };
const CYAN = { bg: "#ecfeff", border: "#67e8f9", accent: "#0e7490" };
const VIOLET = { bg: "#f5f3ff", border: "#c4b5fd", accent: "#6d28d9" };

export function badgeCards(stats: FindStatistics, lang: string, t: UiTextTable): BadgeCard[] {
  const tier = findsTier(stats.totalFound);
  const cards: BadgeCard[] = [
    { title: t.statsHtmlTotalFinds, value: formatCount(stats.totalFound, lang), sub: tierName(tier.key, t), bg: tier.bg, border: tier.border, accent: tier.accent },
    {
      title: t.statsHtmlBadgeMatrix,
      value: `${stats.matrixFilled} / 81`,
      sub: coverageSub(stats.matrixFilled, 81, stats.matrixLoops, t),
      ...(stats.matrixFilled >= 81 ? GREEN : PLAIN),
    },
    {
      title: t.statsHtmlBadgeCalendar,
      value: `${stats.calendarFilled} / 366`,
      sub: coverageSub(stats.calendarFilled, 366, stats.calendarLoops, t),
      ...(stats.calendarFilled >= 365 ? GREEN : PLAIN),
    },
  ];
  const j = stats.jasmer;
  if (j.total > 0) {
    cards.push({ title: t.statsBadgeJasmer, value: `${formatCount(j.filled, lang)} / ${formatCount(j.total, lang)}`, sub: coverageSub(j.filled, j.total, 0, t), ...(j.filled >= j.total ? GOLD : PLAIN) });
  }
  if (stats.longestStreak) {
    cards.push({ title: t.statsStreakLongest, value: `${formatCount(stats.longestStreak.days, lang)} ${t.statsDaysUnit}`, sub: formatIsoDate(stats.longestStreak.startIso, lang), ...ORANGE });
  }
  if (stats.distinctCountryCount > 0) {
    const sub = stats.distinctStateCount > 0 ? t.statsBadgeRegions(stats.distinctStateCount) : t.statsBadgeExplorer;
    cards.push({ title: t.statsBadgeCountries, value: formatCount(stats.distinctCountryCount, lang), sub, ...BLUE });
  }
  const high = stats.highestCache;
  if (high && high.elevation !== null && Number.isFinite(high.elevation)) {
    cards.push({ title: t.statsHighestFind, value: formatElevation(high.elevation, lang), sub: high.gcCode, ...CYAN });
  }
  const far = stats.distanceStats?.farthest;
  if (far) cards.push({ title: t.statsFarthestFind, value: formatDistance(far.km, lang), sub: far.cache.gcCode, ...VIOLET });
  return cards;
}

export function badgeCardsTable(cards: BadgeCard[], lang: string): string {
  if (cards.length === 0) return "";
  const cell = (c: BadgeCard) =>
    `<td style="width:25%;text-align:center;vertical-align:top;padding:8px 6px;background:${c.bg};border:1px solid ${c.border};border-radius:8px;">` +
    `<div style="font-size:10px;color:#475569;letter-spacing:0.04em;">${htmlEscape(c.title.toLocaleUpperCase(lang))}</div>` +
    `<div style="font-size:16px;font-weight:700;color:${c.accent};">${htmlEscape(c.value)}</div>` +
    `<div style="font-size:11px;color:#475569;">${htmlEscape(c.sub)}</div></td>`;
  const rows: string[] = [];
  for (let i = 0; i < cards.length; i += 4) {
    const chunk = cards.slice(i, i + 4);
    const fill = chunk.length < 4 ? `<td colspan="${4 - chunk.length}"></td>` : "";
    rows.push(`<tr>${chunk.map(cell).join("")}${fill}</tr>`);
  }
  return `<table cellspacing="6" style="width:100%;border-collapse:separate;">${rows.join("")}</table>`;
}

/** The compass rose of the page; none without compass figures. */
export function compassRoseSvg(compass: FindStatistics["compassStats"], lang: string): string {
  if (!compass) return "";
  const c = 110;
  const radius = 74;
  const parts: string[] = [];
  for (const f of [0.25, 0.5, 0.75, 1]) {
    parts.push(`<circle cx="${c}" cy="${c}" r="${(radius * f).toFixed(1)}" fill="none" stroke="#cbd5e1" stroke-dasharray="3 3"/>`);
  }
  parts.push(`<line x1="${c}" y1="36" x2="${c}" y2="184" stroke="#cbd5e1"/><line x1="36" y1="${c}" x2="184" y2="${c}" stroke="#cbd5e1"/>`);
  compass.sectors.forEach((s, k) => {
    if (s.count <= 0) return;
    const path = compassWedgePath(c, c, Math.max(10, (s.count / compass.maxSectorCount) * radius), k * 45);
    const label = lang === "de" ? s.labelDe : s.labelEn;
    if (path) parts.push(`<path d="${path}" fill="#10b981" fill-opacity="0.78" stroke="#ffffff" stroke-width="1.5"><title>${htmlEscape(`${label}: ${formatCount(s.count, lang)}`)}</title></path>`);
  });
  compass.sectors.forEach((s, k) => {
    const rad = ((k * 45 - 90) * Math.PI) / 180;
    const main = k % 2 === 0;
    parts.push(
      `<text x="${(c + 92 * Math.cos(rad)).toFixed(2)}" y="${(c + 92 * Math.sin(rad)).toFixed(2)}" text-anchor="middle" dominant-baseline="central" font-size="${main ? 12 : 10}" font-weight="${main ? 700 : 400}" fill="#334155">${htmlEscape(sectorShort(lang === "de" ? s.labelDe : s.labelEn))}</text>`,
    );
  });
  parts.push(`<circle cx="${c}" cy="${c}" r="5" fill="#ffffff" stroke="#10b981" stroke-width="2"/>`);
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 220 220" width="190" height="190">${parts.join("")}</svg>`;
}

export const MAP_LEVEL_COLORS: Array<{ fill: string; stroke: string }> = [
  { fill: "#f1f5f9", stroke: "#cbd5e1" },
  { fill: "#d1fae5", stroke: "#6ee7b7" },
  { fill: "#6ee7b7", stroke: "#34d399" },
  { fill: "#10b981", stroke: "#059669" },
  { fill: "#047857", stroke: "#065f46" },
];

export function countryMapSvg(view: MapView, agg: CountryAggregation, lang: string, t: UiTextTable): string {
  const elements = countryMapElements(view, agg, lang);
  const paths: string[] = [];
  const dots: string[] = [];
  for (const el of elements) {
    const color = MAP_LEVEL_COLORS[el.level];
    const title = `<title>${htmlEscape(countryMapLabel(el, lang, t, false))}</title>`;
    if (el.d !== undefined) {
      paths.push(`<path d="${htmlEscape(el.d)}" fill="${color.fill}" stroke="${color.stroke}" stroke-width="0.7" vector-effect="non-scaling-stroke">${title}</path>`);
    } else if (el.dot) {
      dots.push(`<circle cx="${el.dot.cx}" cy="${el.dot.cy}" r="${el.dot.r}" fill="${color.fill}" stroke="${color.stroke}" stroke-width="0.9">${title}</circle>`);
    }
  }
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="${MAP_VIEW_BOX[view]}" style="width:100%;height:auto;display:block;border-radius:6px;border:1px solid #cbd5e1;background:#e0f2fe;">` +
    `<g>${paths.join("")}</g><g>${dots.join("")}</g></svg>`
  );
}
