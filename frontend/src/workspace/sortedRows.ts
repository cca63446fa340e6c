// The table's rows of a list in one order, kept per list for its last order.
// Clearing a search hands the table the whole list again, whose rows are then
// not sorted anew; lists and records are never changed in place, and the text
// ranks a sort uses do not change either, so a kept answer stays true.
import type { CacheRecord } from "../app/data/cacheRecord";
import type { LatLon } from "../domain/coordinates";
import type { SortDir } from "./columnPrefs";
import { sortCaches } from "./sortCaches";

const lastSorts = new WeakMap<readonly CacheRecord[], { key: string; rows: CacheRecord[] }>();

/** `sortCaches` of the list, answered from the list's last sort when field, direction and reference agree. */
export function sortedRowsOf(caches: readonly CacheRecord[], sortField: string, sortDir: SortDir, refPoint: LatLon | null): CacheRecord[] {
  const key = `${sortField}|${sortDir}|${refPoint ? `${refPoint.lat},${refPoint.lon}` : ""}`;
  const kept = lastSorts.get(caches);
  if (kept !== undefined && kept.key === key) return kept.rows;
  const rows = sortCaches(caches, sortField, sortDir, refPoint);
  lastSorts.set(caches, { key, rows });
  return rows;
}
