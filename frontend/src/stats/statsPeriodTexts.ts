// The period and record texts the streaks card and the statistics page share.
import { formatDistance } from "../domain/numbers";
import type { UiTextTable } from "../i18n/uiTexts";
import type { CountPeriod, FindStatistics, NamesInDay } from "./findStatisticsTypes";
import { formatCount, formatDecimal, formatIsoDate } from "./statsFormat";

/** "01.05.2024 – 03.05.2024", or one date when both are the same. */
export function rangeText(p: { startIso: string; endIso: string }, lang: string): string {
  return p.startIso === p.endIso ? formatIsoDate(p.startIso, lang) : `${formatIsoDate(p.startIso, lang)} – ${formatIsoDate(p.endIso, lang)}`;
}

/** "1 Tag" / "3 Tage". */
export function daysText(n: number, lang: string, t: UiTextTable): string {
  return `${formatCount(n, lang)} ${n === 1 ? t.statsDayUnitOne : t.statsDaysUnit}`;
}

export function periodText(p: CountPeriod | null, lang: string, t: UiTextTable): string {
  return p ? `${daysText(p.days, lang, t)} (${rangeText(p, lang)})` : "–";
}

export function last365Text(stats: FindStatistics, lang: string, t: UiTextTable): string {
  const l = stats.last365Days;
  return t.statsLast365Text(formatCount(l.finds, lang), formatCount(l.activeDays, lang), formatDecimal(l.activePct, lang, 1));
}

export function overallAverageText(stats: FindStatistics, lang: string, t: UiTextTable): string | null {
  const a = stats.overallAverages;
  return a ? t.statsOverallAverageText(formatDecimal(a.perActiveDay, lang), formatDecimal(a.perDay, lang), formatDecimal(a.perWeek, lang), formatDecimal(a.perMonth, lang)) : null;
}

function namesText(n: NamesInDay | null, lang: string): string {
  return n ? `${formatCount(n.count, lang)} (${formatIsoDate(n.iso, lang)} – ${n.names.join(", ")})` : "–";
}

/** Most countries, regions and distance in a day, then the fastest and last 100 (and 1000) finds. */
export function dayRecordRows(stats: FindStatistics, lang: string, t: UiTextTable): Array<[string, string]> {
  const md = stats.maxDistanceInDay;
  const rows: Array<[string, string]> = [
    [t.statsMostCountriesInDay, namesText(stats.mostCountriesInDay, lang)],
    [t.statsMostStatesInDay, namesText(stats.mostStatesInDay, lang)],
    [t.statsMaxDistanceInDay, md ? t.statsMaxDistanceText(formatDistance(md.km, lang), md.cacheCount, formatIsoDate(md.iso, lang)) : "–"],
    [t.statsFastest100, periodText(stats.fastest100, lang, t)],
    [t.statsLast100, periodText(stats.last100, lang, t)],
  ];
  if (stats.fastest1000 || stats.last1000) {
    rows.push([t.statsFastest1000, periodText(stats.fastest1000, lang, t)]);
    rows.push([t.statsLast1000, periodText(stats.last1000, lang, t)]);
  }
  return rows;
}

/** "KW07/2024" / "W07/2024". */
export function weekText(week: NonNullable<FindStatistics["bestWeek"]>, t: UiTextTable): string {
  return `${t.statsWeekPrefix}${String(week.isoWeek).padStart(2, "0")}/${week.isoYear}`;
}
