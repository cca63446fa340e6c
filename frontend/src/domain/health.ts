// The hygiene analysis of a cache list: every cache is filed into each list
// whose rule it meets, in one pass.
import type { CacheRecord } from "./cacheRecord";
import { compareText, sortByText } from "./collation";
import { daysSince } from "./logs";
import { hasMapCoords } from "./location";

export interface HealthThresholds {
  dnfMinCount: number;
  unfoundDays: number;
  staleDays: number;
}

export interface DuplicateCoordGroup {
  key: string;
  lat: number;
  lon: number;
  caches: CacheRecord[];
}

export interface CacheHealthReport {
  totalAnalyzed: number;
  dnfWarning: CacheRecord[];
  needsMaintenance: CacheRecord[];
  longUnfound: CacheRecord[];
  staleData: CacheRecord[];
  archivedUnfound: CacheRecord[];
  disabledUnfound: CacheRecord[];
  missingCoords: CacheRecord[];
  noLogs: CacheRecord[];
  duplicateCoords: DuplicateCoordGroup[];
  totalIssueCaches: number;
}

/** No position worth showing: unlocated by the map's rule, or out of range. */
export function hasMissingCoords(cache: Pick<CacheRecord, "lat" | "lon">): boolean {
  if (!hasMapCoords(cache)) return true;
  return Math.abs(cache.lat) > 90 || Math.abs(cache.lon) > 180;
}

/** Last found at least `days` ago, or logged without ever being found. */
export function isLongUnfound(
  cache: Pick<CacheRecord, "lastFoundDate" | "logCount">,
  days: number,
  now: number = Date.now(),
  daysOf: (text: string) => number | null = (text) => daysSince(text, now),
): boolean {
  if (cache.lastFoundDate) {
    const since = daysOf(cache.lastFoundDate);
    return since !== null && since >= days;
  }
  return cache.logCount > 0;
}

/**
 * The position's five-decimal text (as `toFixed(5)` writes it, "-0.00000" apart
 * from "0.00000") as a number: the rounded value, -0.5 for "-0.00000". Away from
 * a rounding boundary the product with 1e5 rounds the same way as the text
 * (its error is far below 1e-6); near one, and near zero, the text decides.
 */
export function fiveDecimalCode(x: number): number {
  const scaled = x * 1e5;
  const abs = Math.abs(scaled);
  if (abs >= 1 && Math.abs(abs - Math.floor(abs) - 0.5) > 1e-6) return scaled < 0 ? -Math.round(abs) : Math.round(abs);
  const text = x.toFixed(5);
  const negative = text.startsWith("-");
  const n = Number(text.replace("-", "").replace(".", ""));
  return negative ? (n === 0 ? -0.5 : -n) : n;
}

const positionKey = (c: CacheRecord) => `${c.lat.toFixed(5)},${c.lon.toFixed(5)}`;

type IssueList = "dnfWarning" | "needsMaintenance" | "longUnfound" | "staleData" | "archivedUnfound" | "disabledUnfound" | "missingCoords";

export function analyzeCacheHealth(caches: CacheRecord[], thresholds: HealthThresholds, now: number = Date.now()): CacheHealthReport {
  const lists: Record<IssueList | "noLogs", CacheRecord[]> = {
    dnfWarning: [],
    needsMaintenance: [],
    longUnfound: [],
    staleData: [],
    archivedUnfound: [],
    disabledUnfound: [],
    missingCoords: [],
    noLogs: [],
  };
  const issueCodes = new Set<string>();
  // Keyed by both five-decimal codes: |latitude code| <= 9e6 and |longitude code| < 5e7, so the sum is unique and exact.
  // A position seen once holds its cache; only a second one makes a group.
  const positions = new Map<number, CacheRecord | CacheRecord[]>();
  // Import times and find dates repeat across many caches: each text is read once.
  const dayCounts = new Map<string, number | null>();
  const days = (text: string | null | undefined) => {
    if (!text) return null;
    let d = dayCounts.get(text);
    if (d === undefined) dayCounts.set(text, (d = daysSince(text, now)));
    return d;
  };
  const { dnfWarning, needsMaintenance, longUnfound, staleData, archivedUnfound, disabledUnfound, missingCoords, noLogs } = lists;

  for (const c of caches) {
    // Each cache is counted once, however many lists it is filed into.
    let filed = false;
    if (c.consecutiveDnfCount >= thresholds.dnfMinCount) { dnfWarning.push(c); filed = true; }
    if (c.hasNeedsMaintenance) { needsMaintenance.push(c); filed = true; }
    if (c.available && !c.archived && isLongUnfound(c, thresholds.unfoundDays, now, days)) { longUnfound.push(c); filed = true; }
    const stale = days(c.importedAt);
    if (stale !== null && stale >= thresholds.staleDays) { staleData.push(c); filed = true; }
    if (c.archived && !c.found) { archivedUnfound.push(c); filed = true; }
    if (!c.available && !c.archived && !c.found) { disabledUnfound.push(c); filed = true; }
    if (hasMissingCoords(c)) { missingCoords.push(c); filed = true; }
    else {
      const key = fiveDecimalCode(c.lat) * 1e8 + fiveDecimalCode(c.lon);
      const seen = positions.get(key);
      if (seen === undefined) positions.set(key, c);
      else if (Array.isArray(seen)) seen.push(c);
      else positions.set(key, [seen, c]);
    }
    if (c.logCount === 0) noLogs.push(c);
    if (filed) issueCodes.add(c.gcCode);
  }

  lists.dnfWarning.sort((a, b) => b.consecutiveDnfCount - a.consecutiveDnfCount || compareText(a.gcCode, b.gcCode));
  sortByText(lists.longUnfound, (c) => c.lastFoundDate);
  sortByText(lists.staleData, (c) => c.importedAt);

  const duplicateCoords: DuplicateCoordGroup[] = [];
  for (const members of positions.values()) {
    if (Array.isArray(members)) duplicateCoords.push({ key: positionKey(members[0]), lat: members[0].lat, lon: members[0].lon, caches: members });
  }
  duplicateCoords.sort((a, b) => b.caches.length - a.caches.length);

  return { totalAnalyzed: caches.length, ...lists, duplicateCoords, totalIssueCaches: issueCodes.size };
}
