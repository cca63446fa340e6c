// The blocks of the statistics page after the header, each a function of the
// statistics that answers its HTML or nothing.
import { attributeName } from "../attributes/catalog";
import { isLabType } from "../domain/cacheTypes";
import { formatDdm } from "../domain/coordinates";
import { formatDistance, formatElevation } from "../domain/numbers";
import type { UiTextTable } from "../i18n/uiTexts";
import type { CacheRecord } from "../domain/cacheRecord";
import { aggregateStatsCountries, largestOfView, type MapView } from "./countryMapModel";
import type { Band, FindStatistics, Period } from "./findStatisticsTypes";
import { MAP_LEVEL_COLORS, badgeCards, badgeCardsTable, compassRoseSvg, countryMapSvg } from "./statsHtmlGraphics";
import {
  GREY_CELL,
  LAB_MARK,
  barRow,
  barTable,
  caption,
  factTable,
  gcCodeLink,
  headCell,
  heatCell,
  htmlEscape,
  sectionHeading,
  sumCell,
} from "./statsHtmlParts";
import { ageYearsText, largestMonthCell, thousandsLabel } from "./statsFigures";
import { formatCount, formatDecimal, formatIsoDate, formatStep } from "./statsFormat";
import { dayRecordRows, last365Text, overallAverageText, weekText } from "./statsPeriodTexts";

import { DAYS_PER_MONTH } from "./findDates";
import type { OwnLogStats } from "../domain/ownLogStats";

export interface BlockInput {
  stats: FindStatistics;
  lang: string;
  t: UiTextTable;
  standalone: boolean;
  own: OwnLogStats | null;
}

const STEPS = [1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5];
const esc = htmlEscape;

/** "{code link} ({name})": the link and the escaped name. */
function cacheRef(cache: CacheRecord): string {
  return `${gcCodeLink(cache.gcCode)} (${esc(cache.name)})`;
}

function spanText(p: Period | null, lang: string, t: UiTextTable): string {
  return p ? esc(`${formatCount(p.days, lang)} ${t.statsDaysUnit} (${formatIsoDate(p.startIso, lang)} – ${formatIsoDate(p.endIso, lang)})`) : "–";
}

function bandRows(bands: Band[], largest: number, lang: string): string {
  return barTable(bands.map((b) => barRow(lang === "de" ? b.labelDe : b.labelEn, b.count, largest, b.pct, b.color, lang)));
}

function table(head: string[], rows: string[]): string {
  return `<table style="border-collapse:collapse;margin:0 auto;"><tr>${head.map(headCell).join("")}</tr>${rows.join("")}</table>`;
}

function rowHead(text: string): string {
  return `<th style="padding:2px 4px;font-size:11px;text-align:right;color:#475569;">${esc(text)}</th>`;
}

function loopsPill(base: string, loops: number, t: UiTextTable): string {
  return loops > 0 ? `${base} · ${t.statsHtmlRounds(loops)}` : base;
}

export function badgesBlock({ stats, lang, t }: BlockInput): string {
  return badgeCardsTable(badgeCards(stats, lang, t), lang);
}

export function overviewBlock({ stats, lang, t }: BlockInput): string {
  const s = stats;
  const rows: Array<[string, string]> = [
    [t.statsKpiFound, `<strong>${formatCount(s.totalFound, lang)}</strong>`],
    [t.statsHtmlFirstLast, s.firstIso && s.lastIso ? esc(`${formatIsoDate(s.firstIso, lang)} – ${formatIsoDate(s.lastIso, lang)}`) : "–"],
    [t.statsLast365, esc(last365Text(s, lang, t))],
    [t.statsOverallAverage, esc(overallAverageText(s, lang, t) ?? "–")],
    [t.statsStreakLongest, spanText(s.longestStreak, lang, t)],
    [t.statsStreakCurrent, spanText(s.currentStreak, lang, t)],
    [t.statsRecordDay, s.recordDay ? esc(`${formatCount(s.recordDay.count, lang)} ${t.statsFindsUnit} (${formatIsoDate(s.recordDay.iso, lang)})`) : "–"],
    ...dayRecordRows(s, lang, t).map(([label, value]): [string, string] => [label, esc(value)]),
    [
      t.statsAvgPerDay,
      s.activeDays > 0 ? esc(`${formatCount(s.activeDays, lang)} (Ø ${s.avgPerActiveDay !== null ? formatDecimal(s.avgPerActiveDay, lang) : "–"} / ${t.statsDayUnitOne})`) : "–",
    ],
    [t.statsLongestGap, spanText(s.longestGap, lang, t)],
    [t.statsBestMonth, s.bestMonth ? esc(`${formatCount(s.bestMonth.count, lang)} ${t.statsFindsUnit} (${t.statsMonthsShort[s.bestMonth.month - 1]} ${s.bestMonth.year})`) : "–"],
    [t.statsBestWeek, s.bestWeek ? esc(`${formatCount(s.bestWeek.count, lang)} ${t.statsFindsUnit} (${weekText(s.bestWeek, t)})`) : "–"],
    [t.statsHtmlAvgDt, s.avgD !== null && s.avgT !== null ? esc(`D ${formatDecimal(s.avgD, lang)} / T ${formatDecimal(s.avgT, lang)}`) : "–"],
    [t.statsOldestCache, s.oldestPlacedCache ? `${esc(formatIsoDate(s.oldestPlacedCache.iso, lang))} · ${cacheRef(s.oldestPlacedCache.cache)}` : "–"],
  ];
  return sectionHeading(t.statsHtmlOverview) + factTable(rows);
}

export function matrixBlock({ stats, lang, t }: BlockInput): string {
  const rows = stats.matrix.map(
    (row, d) => `<tr>${rowHead(formatStep(STEPS[d], lang))}${row.map((c) => heatCell(c.length, stats.matrixMaxCell, "–", lang)).join("")}${sumCell(stats.matrixRowSums[d], lang)}</tr>`,
  );
  rows.push(`<tr>${rowHead(t.statsMatrixSum)}${stats.matrixColSums.map((n) => sumCell(n, lang)).join("")}${sumCell(stats.matrixTotal, lang, true)}</tr>`);
  const head = [t.statsMatrixAxisD, ...STEPS.map((s) => formatStep(s, lang)), t.statsMatrixSum];
  return sectionHeading(t.statsSectionMatrix, loopsPill(`${stats.matrixFilled} / 81`, stats.matrixLoops, t)) + table(head, rows);
}

export function calendarBlock({ stats, lang, t }: BlockInput): string {
  const rows = stats.calendar.map((days, m) => {
    const cells = Array.from({ length: 31 }, (_, d) => (d < DAYS_PER_MONTH[m] && days[d] ? heatCell(days[d]!.length, stats.calendarMaxCell, "", lang) : GREY_CELL));
    return `<tr>${rowHead(t.statsMonthsShort[m])}${cells.join("")}</tr>`;
  });
  const head = ["", ...Array.from({ length: 31 }, (_, i) => String(i + 1))];
  return sectionHeading(t.statsSectionCalendar366, loopsPill(`${stats.calendarFilled} / 366`, stats.calendarLoops, t)) + table(head, rows);
}

export function jasmerBlock({ stats, lang, t }: BlockInput): string {
  const j = stats.jasmer;
  if (j.rows.length === 0) return "";
  const share = Math.round(j.total > 0 ? (j.filled / j.total) * 100 : 0);
  const rows = j.rows.map((r) => {
    const cells = r.months.map((n) => (n === null ? GREY_CELL : heatCell(n, j.maxCell, "–", lang)));
    return `<tr>${rowHead(String(r.year))}${cells.join("")}${sumCell(r.months.reduce<number>((a, n) => a + (n ?? 0), 0), lang)}</tr>`;
  });
  return sectionHeading(t.statsJasmerTitle, `${j.filled} / ${j.total} (${share} %)`) + table([t.statsYearHead, ...t.statsMonthsShort, t.statsMatrixSum], rows);
}

export function yearMonthBlock({ stats, lang, t }: BlockInput): string {
  if (stats.years.length === 0) return "";
  const largest = largestMonthCell(stats.years);
  const rows = stats.years.map((y) => `<tr>${rowHead(String(y.year))}${y.months.map((n) => heatCell(n, largest, "–", lang)).join("")}${sumCell(y.count, lang, true)}</tr>`);
  const top = Math.max(1, ...stats.cumulativeByYear.map((c) => c.cumulative));
  const columns = stats.cumulativeByYear
    .map(
      (c) =>
        `<td style="vertical-align:bottom;text-align:center;padding:0 2px;font-size:10px;">${esc(thousandsLabel(c.cumulative, lang))}` +
        `<div style="height:${Math.max(2, Math.round((c.cumulative / top) * 110))}px;background:#10b981;border-radius:3px 3px 0 0;margin-top:2px;"></div>` +
        `<div style="color:#475569;">${String(c.year).slice(2)}</div></td>`,
    )
    .join("");
  return (
    sectionHeading(t.statsYearMonthTitle, t.statsYearsMeta(stats.years.length)) +
    table([t.statsYearHead, ...t.statsMonthsShort, t.statsMatrixSum], rows) +
    caption(t.statsCumulativeTitle) +
    `<table style="width:100%;border-collapse:collapse;"><tr>${columns}</tr></table>`
  );
}

export function weekdayBlock({ stats, lang, t }: BlockInput): string {
  if (stats.withDate <= 0) return "";
  const rows = stats.byWeekday.map((d) => barRow(t.statsWeekdayNames[d.dayIndex], d.count, stats.maxWeekdayCount, d.pct, d.dayIndex >= 5 ? "#10b981" : "#3b82f6", lang));
  return sectionHeading(t.statsWeekdayTitle) + barTable(rows);
}

export function typesBlock({ stats, lang, t }: BlockInput): string {
  if (stats.byType.length === 0) return "";
  const rows = stats.byType.map((e) => barRow(e.type, e.count, stats.maxTypeCount, e.pct, e.meta.hex, lang));
  return sectionHeading(t.statsSectionByType, String(stats.byType.length)) + barTable(rows);
}

export function containersBlock({ stats, lang, t }: BlockInput): string {
  if (stats.byContainer.length === 0) return "";
  const rows = stats.byContainer.map((c) => barRow(c.container, c.count, stats.maxContainerCount, c.pct, c.color, lang));
  return sectionHeading(t.statsSectionContainers) + barTable(rows);
}

function mapPanel(view: MapView, stats: FindStatistics, lang: string, t: UiTextTable, totalEurope: number): string {
  const agg = aggregateStatsCountries(stats);
  const title = view === "europe" ? t.statsMapScopeEurope : t.statsMapScopeWorld;
  const meta = view === "europe" ? t.statsMapEuropeMeta(agg.europeFoundCount, totalEurope) : t.statsMapWorldMeta(agg.worldFoundCount);
  const swatches = MAP_LEVEL_COLORS.map((c) => `<span style="display:inline-block;width:14px;height:10px;margin:0 1px;background:${c.fill};border:1px solid ${c.stroke};"></span>`).join("");
  return (
    `<div><div style="font-weight:700;">${esc(title)} <span style="font-weight:400;color:#475569;">${esc(meta)}</span></div>` +
    countryMapSvg(view, agg, lang, t) +
    `<div style="font-size:11px;color:#475569;margin-top:4px;">${esc(t.statsMapLegendLess)} ${swatches} ${formatCount(largestOfView(view, agg), lang)}</div></div>`
  );
}

export function countriesBlock({ stats, lang, t, standalone }: BlockInput, totalEurope: number): string {
  if (stats.byCountry.length === 0) return "";
  let html = sectionHeading(t.statsSectionCountries, String(stats.distinctCountryCount));
  if (standalone) html += `<div class="srvn-maps-grid">${mapPanel("europe", stats, lang, t, totalEurope)}${mapPanel("world", stats, lang, t, totalEurope)}</div>`;
  html += barTable(stats.byCountry.slice(0, 25).map((c) => barRow(c.country, c.count, stats.maxCountryCount, c.pct, "#0ea5e9", lang)));
  const withRegions = stats.byCountry.find((c) => c.country !== t.statsUnknownLabel && c.states.length > 0);
  if (withRegions) {
    const largest = Math.max(1, ...withRegions.states.map((s) => s.count));
    html += caption(t.statsHtmlRegionsOf(withRegions.country, withRegions.states.length));
    html += barTable(withRegions.states.slice(0, 20).map((s) => barRow(s.state, s.count, largest, s.pct, "#6366f1", lang)));
  }
  return html;
}

export function elevationBlock({ stats, lang, t }: BlockInput): string {
  if (stats.elevationCount <= 0 || !stats.highestCache || !stats.lowestCache) return "";
  const at = (c: CacheRecord) => `<strong>${esc(formatElevation(c.elevation, lang))}</strong> · ${cacheRef(c)}`;
  return (
    sectionHeading(t.statsElevationTitle, t.statsCachesMeta(stats.elevationCount)) +
    factTable([
      [t.statsHighestFind, at(stats.highestCache)],
      [t.statsLowestFind, at(stats.lowestCache)],
      [t.statsAvgElevation, esc(formatElevation(stats.elevationAvg, lang))],
    ]) +
    bandRows(stats.elevationBands, stats.maxElevationBandCount, lang)
  );
}

export function distanceBlock({ stats, lang, t }: BlockInput): string {
  const d = stats.distanceStats;
  if (!d) return "";
  const near = d.nearest.km >= 1 ? `<strong>${esc(formatDistance(d.nearest.km, lang))}</strong> · ${cacheRef(d.nearest.cache)}` : cacheRef(d.nearest.cache);
  return (
    sectionHeading(t.statsDistanceTitle, t.statsCachesMeta(d.count)) +
    factTable([
      [t.statsFarthestFind, `<strong>${esc(formatDistance(d.farthest.km, lang))}</strong> · ${cacheRef(d.farthest.cache)}`],
      [t.statsNearestFind, near],
      [t.statsAvgDistance, esc(formatDistance(d.avgKm, lang))],
    ]) +
    bandRows(d.bands, d.maxBandCount, lang)
  );
}

function listTable(rows: string[][]): string {
  const body = rows.map((cells) => `<tr>${cells.map((c) => `<td style="padding:2px 8px 2px 0;">${c}</td>`).join("")}</tr>`).join("");
  return `<table style="width:100%;border-collapse:collapse;">${body}</table>`;
}

export function milestonesBlock({ stats, lang, t }: BlockInput): string {
  if (stats.milestones.length === 0) return "";
  const rows = stats.milestones.map((m) => [
    `<strong>#${formatCount(m.number, lang)}</strong>`,
    esc(formatIsoDate(m.iso, lang)),
    isLabType(m.cache.cacheType) ? LAB_MARK : gcCodeLink(m.cache.gcCode),
    esc(m.cache.name),
  ]);
  return sectionHeading(t.statsSectionMilestones, String(stats.milestones.length)) + listTable(rows);
}

export function compassBlock({ stats, lang, t, standalone }: BlockInput): string {
  const c = stats.compassStats;
  const ext = stats.geoExtremes;
  if (!c && !ext) return "";
  let html = sectionHeading(t.statsHtmlCompassTitle, c ? t.statsCachesMeta(c.count) : null);
  if (standalone && c) html += `<div style="text-align:center;">${compassRoseSvg(c, lang)}</div>`;
  if (c) html += barTable(c.sectors.map((s) => barRow(lang === "de" ? s.labelDe : s.labelEn, s.count, c.maxSectorCount, s.pct, "#10b981", lang)));
  if (ext) {
    const at = (x: CacheRecord) => `${gcCodeLink(x.gcCode)} · ${esc(x.name)} (${esc(formatDdm(x.lat, x.lon))})`;
    html += factTable([
      [t.statsNorthernmost, at(ext.north)],
      [t.statsSouthernmost, at(ext.south)],
      [t.statsEasternmost, at(ext.east)],
      [t.statsWesternmost, at(ext.west)],
    ]);
  }
  return html;
}

export function ownersAndAttributesBlock({ stats, lang, t }: BlockInput): string {
  let html = "";
  if (stats.topOwners.length > 0) {
    const largest = Math.max(1, ...stats.topOwners.map((o) => o.count));
    html += sectionHeading(t.statsTopOwners, String(stats.distinctOwnerCount));
    html += barTable(stats.topOwners.map((o, i) => barRow(`#${i + 1} ${o.owner}`, o.count, largest, o.pct, "#10b981", lang)));
  }
  if (stats.topAttributes.length > 0) {
    const rows = stats.topAttributes.slice(0, 15);
    const largest = Math.max(1, ...rows.map((a) => a.count));
    html += sectionHeading(t.statsTopAttributes, String(stats.distinctAttributeCount));
    html += barTable(
      rows.map((a) => {
        const name = attributeName(a.attributeId, `#${a.attributeId}`, lang);
        return barRow(`${name} (${a.inc ? t.statsAttrYes : t.statsAttrNo})`, a.count, largest, a.pct, a.inc ? "#10b981" : "#ef4444", lang);
      }),
    );
  }
  return html;
}

export function favoritesAndOldestBlock({ stats, lang, t }: BlockInput): string {
  let html = "";
  const f = stats.favoriteStats;
  if (f) {
    html += sectionHeading(t.statsFavTitle, `${formatCount(f.total, lang)} FP · Ø ${formatDecimal(f.avg, lang, 1)} · Median ${formatDecimal(f.median, lang, 1)}`);
    html += listTable(f.topCaches.map((c, i) => [`<strong>#${i + 1}</strong>`, gcCodeLink(c.gcCode), esc(c.name), `${formatCount(c.favoritePoints ?? 0, lang)} FP`]));
  }
  if (stats.oldestCaches.length > 0) {
    const age = stats.avgCacheAgeDaysAtFind;
    html += sectionHeading(t.statsOldestTitle, age !== null ? `Ø ${ageYearsText(age, lang, t)}` : null);
    html += listTable(stats.oldestCaches.map((o, i) => [`<strong>#${i + 1}</strong>`, esc(formatIsoDate(o.iso, lang)), gcCodeLink(o.cache.gcCode), esc(o.cache.name)]));
  }
  return html;
}

export function ownLogsBlock({ own, lang, t }: BlockInput): string {
  if (!own || own.totalLogs <= 0) return "";
  const entry = (e: NonNullable<OwnLogStats["longestLog"]>) =>
    `${gcCodeLink(e.gcCode)} (${formatCount(e.wordCount, lang)} ${esc(t.statsHtmlWordsUnit)}) – ${esc(e.snippet)}`;
  const rows: Array<[string, string]> = [
    [t.statsHtmlOwnLogWords, esc(`${formatCount(own.totalWords, lang)} · Ø ${formatDecimal(own.avgWords, lang, 1)} · Median ${formatDecimal(own.medianWords, lang, 1)}`)],
    [t.statsOwnLogsTftcLabel, esc(`${formatCount(own.tftcCount, lang)} (${formatDecimal(own.tftcPct, lang, 1)} %)`)],
  ];
  if (own.longestLog) rows.push([t.statsOwnLogsLongest, entry(own.longestLog)]);
  if (own.shortestLog) rows.push([t.statsOwnLogsShortest, entry(own.shortestLog)]);
  return sectionHeading(t.statsOwnLogsTitle, t.statsHtmlLogsMeta(own.totalLogs)) + factTable(rows);
}

