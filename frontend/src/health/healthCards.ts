// The cards of the hygiene dialog: which list of the report each shows, its
// tone, and the table filter that reproduces it.
import type { CacheRecord } from "../domain/cacheRecord";
import type { CacheHealthReport, HealthThresholds } from "../domain/health";
import { datePrefix } from "../domain/logs";
import { newDefaultFilter, type FilterState } from "../filter/filterState";
import type { UiTextTable } from "../i18n/uiTexts";

export type HealthCardId = "dnf" | "maint" | "unfound" | "stale" | "archivedUnfound" | "disabledUnfound" | "missingCoords" | "noLogs";
export type HealthTone = "danger" | "warning" | "info" | "muted";

export interface HealthCard {
  id: HealthCardId;
  tone: HealthTone;
  list: keyof Pick<
    CacheHealthReport,
    "dnfWarning" | "needsMaintenance" | "longUnfound" | "staleData" | "archivedUnfound" | "disabledUnfound" | "missingCoords" | "noLogs"
  >;
  title: (t: UiTextTable, th: HealthThresholds) => string;
  description: (t: UiTextTable) => string;
  /** The filter fields that select the same caches in the table. */
  filter: (th: HealthThresholds) => Partial<FilterState>;
  detail: (c: CacheRecord, t: UiTextTable) => string;
}

const orDash = (text: string | null | undefined) => text || "–";

export const HEALTH_CARDS: readonly HealthCard[] = [
  {
    id: "dnf",
    tone: "danger",
    list: "dnfWarning",
    title: (t, th) => t.healthCardDnfTitle(th.dnfMinCount),
    description: (t) => t.healthCardDnfDesc,
    filter: (th) => ({ minConsecutiveDnfs: th.dnfMinCount }),
    detail: (c) => `${c.consecutiveDnfCount}× DNF`,
  },
  {
    id: "maint",
    tone: "warning",
    list: "needsMaintenance",
    title: (t) => t.healthCardMaintTitle,
    description: (t) => t.healthCardMaintDesc,
    filter: () => ({ onlyNeedsMaintenance: true }),
    detail: (c) => orDash(c.lastLogDate),
  },
  {
    id: "unfound",
    tone: "warning",
    list: "longUnfound",
    title: (t, th) => t.healthCardUnfoundTitle(th.unfoundDays),
    description: (t) => t.healthCardUnfoundDesc,
    filter: (th) => ({ availability: "active", lastFoundOlderThanDays: th.unfoundDays }),
    detail: (c, t) => c.lastFoundDate || t.healthNeverFoundInLogs,
  },
  {
    id: "stale",
    tone: "info",
    list: "staleData",
    title: (t, th) => t.healthCardStaleTitle(th.staleDays),
    description: (t) => t.healthCardStaleDesc,
    filter: (th) => ({ staleDays: th.staleDays }),
    detail: (c) => datePrefix(c.importedAt) ?? c.importedAt,
  },
  {
    id: "archivedUnfound",
    tone: "danger",
    list: "archivedUnfound",
    title: (t) => t.healthCardArchivedTitle,
    description: (t) => t.healthCardArchivedDesc,
    filter: () => ({ availability: "archived", foundStatus: "unfound" }),
    detail: (c) => orDash(c.placedDate),
  },
  {
    id: "disabledUnfound",
    tone: "warning",
    list: "disabledUnfound",
    title: (t) => t.healthCardDisabledTitle,
    description: (t) => t.healthCardDisabledDesc,
    filter: () => ({ availability: "disabled", foundStatus: "unfound" }),
    detail: (c) => orDash(c.lastLogDate),
  },
  {
    id: "missingCoords",
    tone: "danger",
    list: "missingCoords",
    title: (t) => t.healthCardMissingCoordsTitle,
    description: (t) => t.healthCardMissingCoordsDesc,
    filter: () => ({ onlyMissingCoords: true }),
    detail: (c) => `${c.lat}, ${c.lon}`,
  },
  {
    id: "noLogs",
    tone: "muted",
    list: "noLogs",
    title: (t) => t.healthCardNoLogsTitle,
    description: (t) => t.healthCardNoLogsDesc,
    filter: () => ({ onlyNoLogs: true }),
    detail: (c) => orDash(c.placedDate),
  },
];

/** A whole new table filter: the default with the card's fields laid on it. */
export function healthCardFilter(card: HealthCard, thresholds: HealthThresholds): FilterState {
  return { ...newDefaultFilter(), ...card.filter(thresholds) };
}

/** Share of caches without a warning, in whole percent rounded half up; 100 for an empty list. */
export function cleanPercent(report: Pick<CacheHealthReport, "totalAnalyzed" | "totalIssueCaches">): number {
  if (report.totalAnalyzed === 0) return 100;
  return Math.floor(((report.totalAnalyzed - report.totalIssueCaches) / report.totalAnalyzed) * 100 + 0.5);
}

export const DNF_CHOICES = [1, 2, 3, 4, 5] as const;
export const UNFOUND_CHOICES = [90, 180, 365, 730] as const;
export const STALE_CHOICES = [30, 90, 180, 365] as const;
export const DEFAULT_THRESHOLDS: Readonly<HealthThresholds> = Object.freeze({ dnfMinCount: 2, unfoundDays: 365, staleDays: 180 });
export const CARD_ROW_LIMIT = 50;
export const GROUP_LIMIT = 30;
