// The seventeen blocks of the statistics page, their switch texts and when
// each one has something to show.
import type { UiTextTable } from "../i18n/uiTexts";
import type { FindStatistics } from "./findStatisticsTypes";
import type { OwnLogStats } from "../domain/ownLogStats";

export const STATS_EXPORT_KEYS = [
  "includeBadges",
  "includeOverview",
  "includeMatrix",
  "includeCalendar",
  "includeJasmer",
  "includeYearMonth",
  "includeWeekday",
  "includeTypes",
  "includeContainers",
  "includeCountries",
  "includeElevation",
  "includeDistance",
  "includeCompass",
  "includeOwnersAndAttributes",
  "includeFavoritesAndOldest",
  "includeOwnLogs",
  "includeMilestones",
] as const;

export type StatsExportKey = (typeof STATS_EXPORT_KEYS)[number];
export type StatsExportOptions = Record<StatsExportKey, boolean>;

export const DEFAULT_STATS_EXPORT_OPTIONS: StatsExportOptions = Object.fromEntries(STATS_EXPORT_KEYS.map((k) => [k, true])) as StatsExportOptions;

/** The given switches over the defaults: a switch not given is on. */
export function withDefaultOptions(given: Partial<StatsExportOptions> | null | undefined): StatsExportOptions {
  return { ...DEFAULT_STATS_EXPORT_OPTIONS, ...(given ?? {}) };
}

export interface OptionState {
  key: StatsExportKey;
  label: string;
  available: boolean;
  /** Why it is unavailable, where the dialog says so. */
  hint: string | null;
}

export function exportOptionStates(stats: FindStatistics, own: OwnLogStats | null, t: UiTextTable): OptionState[] {
  const labels: Record<StatsExportKey, string> = {
    includeBadges: t.statsExportOptBadges,
    includeOverview: t.statsExportOptOverview,
    includeMatrix: t.statsExportOptMatrix,
    includeCalendar: t.statsExportOptCalendar,
    includeJasmer: t.statsExportOptJasmer,
    includeYearMonth: t.statsExportOptYearMonth,
    includeWeekday: t.statsExportOptWeekday,
    includeTypes: t.statsExportOptTypes,
    includeContainers: t.statsExportOptContainers,
    includeCountries: t.statsExportOptCountries,
    includeElevation: t.statsExportOptElevation,
    includeDistance: t.statsExportOptDistance,
    includeCompass: t.statsExportOptCompass,
    includeOwnersAndAttributes: t.statsExportOptOwnersAttr,
    includeFavoritesAndOldest: t.statsExportOptFavOldest,
    includeOwnLogs: t.statsExportOptOwnLogs,
    includeMilestones: t.statsExportOptMilestones,
  };
  const limits: Partial<Record<StatsExportKey, [boolean, string | null]>> = {
    includeElevation: [stats.elevationCount > 0, t.statsExportNoElevationHint],
    includeDistance: [stats.distanceStats !== null, t.statsExportNoHomeHint],
    includeCompass: [stats.compassStats !== null || stats.geoExtremes !== null, t.statsExportNoHomeHint],
    includeOwnersAndAttributes: [stats.topOwners.length > 0 || stats.topAttributes.length > 0, null],
    includeFavoritesAndOldest: [stats.favoriteStats !== null || stats.oldestCaches.length > 0, null],
    includeOwnLogs: [!!own && own.totalLogs > 0, t.statsExportNoOwnLogsHint],
  };
  return STATS_EXPORT_KEYS.map((key) => {
    const [available, hint] = limits[key] ?? [true, null];
    return { key, label: labels[key], available, hint: available ? null : hint };
  });
}

/** At least one switch is on and has something to show. */
export function canExport(states: OptionState[], options: StatsExportOptions): boolean {
  return states.some((s) => s.available && options[s.key]);
}
