import type { CacheRecord } from "../domain/cacheRecord";

export interface DatabaseCounts {
  found: number;
  open: number;
  /** Number of rows per cache type, most frequent first; ties keep their first appearance. */
  types: Array<{ type: string; count: number }>;
}

export function databaseCounts(caches: CacheRecord[], cacheCount: number): DatabaseCounts {
  let found = 0;
  const perType = new Map<string, number>();
  for (const c of caches) {
    if (c.found) found++;
    perType.set(c.cacheType, (perType.get(c.cacheType) ?? 0) + 1);
  }
  // Map keeps insertion order and the sort is stable, so ties stay in order of first appearance.
  const types = [...perType].map(([type, count]) => ({ type, count })).sort((a, b) => b.count - a.count);
  return { found, open: Math.max(0, cacheCount - found), types };
}
