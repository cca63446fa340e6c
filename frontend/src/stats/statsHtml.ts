// The statistics page: one body builder for the profile HTML (tables, inline
// styles and links only) and the standalone page (which adds the maps, the
// compass rose and a page around it).
import { loadCountryShapes } from "../domain/countries";
import type { UiTextTable } from "../i18n/uiTexts";
import type { FindStatistics } from "./findStatisticsTypes";
import {
  badgesBlock,
  calendarBlock,
  compassBlock,
  containersBlock,
  countriesBlock,
  distanceBlock,
  elevationBlock,
  favoritesAndOldestBlock,
  jasmerBlock,
  matrixBlock,
  milestonesBlock,
  overviewBlock,
  ownLogsBlock,
  ownersAndAttributesBlock,
  typesBlock,
  weekdayBlock,
  yearMonthBlock,
  type BlockInput,
} from "./statsHtmlBlocks";
import { htmlEscape, section } from "./statsHtmlParts";
import { withDefaultOptions, type StatsExportKey, type StatsExportOptions } from "./statsExportOptions";
import { formatIsoDate } from "./statsFormat";
import type { OwnLogStats } from "../domain/ownLogStats";

/** Today's local calendar date, the same day the figures count as today. */
export function localTodayIso(now: Date): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

const BLOCKS: Array<[StatsExportKey, (input: BlockInput) => string]> = [
  ["includeBadges", badgesBlock],
  ["includeOverview", overviewBlock],
  ["includeMatrix", matrixBlock],
  ["includeCalendar", calendarBlock],
  ["includeJasmer", jasmerBlock],
  ["includeYearMonth", yearMonthBlock],
  ["includeWeekday", weekdayBlock],
  ["includeTypes", typesBlock],
  ["includeContainers", containersBlock],
  ["includeCountries", (input) => countriesBlock(input, loadCountryShapes().totalEuropeCount)],
  ["includeElevation", elevationBlock],
  ["includeDistance", distanceBlock],
  ["includeMilestones", milestonesBlock],
  ["includeCompass", compassBlock],
  ["includeOwnersAndAttributes", ownersAndAttributesBlock],
  ["includeFavoritesAndOldest", favoritesAndOldestBlock],
  ["includeOwnLogs", ownLogsBlock],
];

function titleText(cacherName: string, t: UiTextTable): string {
  const name = cacherName.trim();
  return name ? `${t.statsTitle} – ${name}` : t.statsTitle;
}

const BODY_STYLE = "font-family:Segoe UI,Arial,Helvetica,sans-serif;max-width:860px;margin:0 auto;color:#0f172a;font-size:13px;line-height:1.45;";

export function statsHtmlBody(
  stats: FindStatistics,
  cacherName: string,
  lang: string,
  t: UiTextTable,
  options: Partial<StatsExportOptions> | null,
  standalone: boolean,
  own: OwnLogStats | null,
  now: Date = new Date(),
): string {
  const opts = withDefaultOptions(options);
  const today = formatIsoDate(localTodayIso(now), lang);
  const span = stats.firstIso && stats.lastIso ? ` · ${formatIsoDate(stats.firstIso, lang)} – ${formatIsoDate(stats.lastIso, lang)}` : "";
  const header =
    `<div style="background:#0f172a;color:#f8fafc;padding:14px 16px;border-radius:10px;">` +
    `<div style="font-size:18px;font-weight:700;">${htmlEscape(titleText(cacherName, t))}</div>` +
    `<div style="font-size:12px;color:#cbd5e1;">${htmlEscape(`Sorvane · ${today}${span}`)}</div></div>`;
  const input: BlockInput = { stats, lang, t, standalone, own };
  const blocks = BLOCKS.filter(([key]) => opts[key])
    .map(([, build]) => build(input))
    .filter((html) => html !== "")
    .map(section);
  // The program has no web page of its own: the footer names it without a link.
  const footer =
    `<div style="margin-top:18px;text-align:center;font-size:11px;color:#64748b;">` +
    `${htmlEscape(`${t.statsHtmlGeneratedWith} Sorvane · ${today}`)}</div>`;
  return `<div style="${BODY_STYLE}">${[header, ...blocks, footer].join("\n")}</div>`;
}

/** The arguments of both page builders: statistics, cacher name, language, texts, switches, own logs, and the clock. */
type PageArgs = [
  stats: FindStatistics,
  cacherName: string,
  lang: string,
  t: UiTextTable,
  options: Partial<StatsExportOptions> | null,
  own: OwnLogStats | null,
  now?: Date,
];

export function profileStatsHtml(...[stats, cacherName, lang, t, options, own, now]: PageArgs): string {
  return statsHtmlBody(stats, cacherName, lang, t, options, false, own, now);
}

const PAGE_STYLE = [
  "body{margin:0;padding:24px 16px 40px;background:#f1f5f9;}",
  ".srvn-wrap{max-width:900px;margin:0 auto;background:#ffffff;padding:22px 24px;border-radius:12px;box-shadow:0 4px 18px rgba(15,23,42,0.08);}",
  ".srvn-toolbar{max-width:900px;margin:0 auto 10px;display:flex;justify-content:flex-end;gap:8px;}",
  ".srvn-btn{font:inherit;font-size:12px;padding:4px 10px;border:1px solid #cbd5e1;border-radius:6px;background:#ffffff;color:#0f172a;cursor:pointer;}",
  "body.dark{background:#0b1120;}",
  "body.dark .srvn-wrap{background:#f8fafc;}",
  "body.dark .srvn-btn{background:#1e293b;color:#f8fafc;border-color:#334155;}",
  ".srvn-sec{break-inside:avoid;page-break-inside:avoid;}",
  ".srvn-maps-grid{display:grid;grid-template-columns:1fr 1fr;gap:12px;margin:0 0 10px;}",
  "@media (max-width:680px){.srvn-maps-grid{grid-template-columns:1fr;}}",
  "@media print{body{background:#ffffff;padding:0;}.srvn-wrap{box-shadow:none;padding:0;max-width:none;}.srvn-no-print{display:none;}}",
].join("\n");

export function standaloneStatsHtml(...[stats, cacherName, lang, t, options, own, now]: PageArgs): string {
  const body = statsHtmlBody(stats, cacherName, lang, t, options, true, own, now);
  return [
    "<!DOCTYPE html>",
    `<html lang="${lang === "de" ? "de" : "en"}">`,
    "<head>",
    '<meta charset="utf-8">',
    '<meta name="viewport" content="width=device-width, initial-scale=1">',
    `<title>${htmlEscape(titleText(cacherName, t))}</title>`,
    `<style>\n${PAGE_STYLE}\n</style>`,
    "</head>",
    "<body>",
    '<div class="srvn-toolbar srvn-no-print">' +
      `<button type="button" class="srvn-btn" onclick="document.body.classList.toggle('dark')">${htmlEscape(t.statsHtmlLightDark)}</button>` +
      `<button type="button" class="srvn-btn" onclick="window.print()">${htmlEscape(t.statsHtmlPrint)}</button></div>`,
    `<div class="srvn-wrap">${body}</div>`,
    "</body>",
    "</html>",
    "",
  ].join("\n");
}
