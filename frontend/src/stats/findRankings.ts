// Rankings of the find statistics: owners, attributes, favourite points and
// the oldest caches found.
import type { CacheRecord } from "../domain/cacheRecord";
import { compareText } from "../domain/collation";
import type { FindStatistics } from "./findStatisticsTypes";

export function topOwners(finds: CacheRecord[]): Pick<FindStatistics, "topOwners" | "distinctOwnerCount"> {
  // Counted by the text as written first (few distinct texts), then grouped
  // without case in the order the texts first appear.
  const bySpelling = new Map<string, number>();
  let withOwner = 0;
  for (const c of finds) {
    const owner = (c.owner?.trim() || c.placedBy?.trim() || "").trim();
    if (!owner) continue;
    withOwner += 1;
    bySpelling.set(owner, (bySpelling.get(owner) ?? 0) + 1);
  }
  const groups = new Map<string, { count: number; spellings: Map<string, number> }>();
  for (const [owner, n] of bySpelling) {
    const key = owner.toLowerCase();
    const g = groups.get(key) ?? { count: 0, spellings: new Map<string, number>() };
    g.count += n;
    g.spellings.set(owner, n);
    groups.set(key, g);
  }
  const base = withOwner || finds.length;
  const list = [...groups.values()].map((g) => {
    let shown = "", most = 0;
    for (const [spelling, n] of g.spellings) if (n > most) (shown = spelling), (most = n);
    return { owner: shown, count: g.count, pct: base ? (g.count / base) * 100 : 0 };
  });
  list.sort((a, b) => b.count - a.count || compareText(a.owner, b.owner));
  return { topOwners: list.slice(0, 15), distinctOwnerCount: groups.size };
}

export function topAttributes(
  finds: CacheRecord[],
): Pick<FindStatistics, "topAttributes" | "cachesWithAttributesCount" | "distinctAttributeCount"> {
  // Keyed by number: twice the id, plus one when included.
  const counts = new Map<number, { attributeId: number; inc: boolean; count: number }>();
  let withAttributes = 0;
  for (const c of finds) {
    if (!c.attributes?.length) continue;
    withAttributes += 1;
    const list = c.attributes;
    // A cache holds a handful of attributes: an earlier equal one is looked for directly.
    const seen = list.length > 16 ? new Set<number>() : null;
    for (let i = 0; i < list.length; i += 1) {
      const a = list[i];
      const key = a.attributeId * 2 + (a.inc ? 1 : 0);
      if (seen) {
        if (seen.has(key)) continue;
        seen.add(key);
      } else if (repeatsEarlier(list, i, key)) {
        continue;
      }
      let entry = counts.get(key);
      if (!entry) counts.set(key, (entry = { attributeId: a.attributeId, inc: a.inc, count: 0 }));
      entry.count += 1;
    }
  }
  const list = [...counts.values()]
    .sort((a, b) => b.count - a.count || a.attributeId - b.attributeId || Number(b.inc) - Number(a.inc))
    .slice(0, 30)
    .map((e) => ({ ...e, pct: (e.count / withAttributes) * 100 }));
  return { topAttributes: list, cachesWithAttributesCount: withAttributes, distinctAttributeCount: counts.size };
}

/** Whether one of the first `end` attributes has `key`, equal as a Set sees it (NaN equals NaN). */
function repeatsEarlier(list: ReadonlyArray<{ attributeId: number; inc: boolean }>, end: number, key: number): boolean {
  for (let j = 0; j < end; j += 1) {
    const k = list[j].attributeId * 2 + (list[j].inc ? 1 : 0);
    if (k === key || (k !== k && key !== key)) return true;
  }
  return false;
}

/**
 * The first n items in the order of `cmp`, as a stable sort would give them,
 * without sorting the whole list.
 */
export function firstSorted<T>(items: readonly T[], n: number, cmp: (a: T, b: T) => number): T[] {
  const top = new TopList(n, cmp);
  for (const item of items) top.offer(item);
  return top.items;
}

/** The first n of the items offered so far, in the order of `cmp`, as a stable sort would give them. */
export class TopList<T> {
  readonly items: T[] = [];
  private readonly n: number;
  private readonly cmp: (a: T, b: T) => number;

  constructor(n: number, cmp: (a: T, b: T) => number) {
    this.n = n;
    this.cmp = cmp;
  }

  offer(item: T): void {
    const { items: top, n, cmp } = this;
    if (top.length === n && cmp(item, top[n - 1]) >= 0) return;
    let at = top.length;
    while (at > 0 && cmp(item, top[at - 1]) < 0) at -= 1;
    top.splice(at, 0, item);
    if (top.length > n) top.pop();
  }
}

export function favoriteStats(finds: CacheRecord[]): FindStatistics["favoriteStats"] {
  const counted: CacheRecord[] = [];
  const withFavorites: CacheRecord[] = [];
  for (const c of finds) {
    const points = c.favoritePoints;
    if (typeof points !== "number" || !Number.isFinite(points) || points < 0) continue;
    counted.push(c);
    if (points > 0) withFavorites.push(c);
  }
  if (!counted.length) return null;
  const values = ascendingPoints(counted);
  let total = 0;
  for (const v of values) total += v;
  const mid = Math.floor(values.length / 2);
  const median = values.length % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
  const topCaches = firstSorted(
    withFavorites,
    10,
    (a, b) =>
      (b.favoritePoints as number) - (a.favoritePoints as number) ||
      compareDateText(a.foundDate, b.foundDate) ||
      compareText(a.gcCode, b.gcCode),
  );
  return {
    count: counted.length,
    withFavoritesCount: withFavorites.length,
    total,
    avg: total / counted.length,
    median,
    topCaches,
  };
}

/**
 * The favourite points in ascending order, as a stable sort by difference
 * gives them. A typed array sorts numbers without calling a comparison, but
 * puts -0 before 0 where that sort keeps their order: a list with -0 takes
 * the slow way.
 */
function ascendingPoints(counted: CacheRecord[]): ArrayLike<number> & Iterable<number> {
  const values = new Float64Array(counted.length);
  let negativeZero = false;
  for (let i = 0; i < counted.length; i += 1) {
    const v = counted[i].favoritePoints as number;
    values[i] = v;
    if (v === 0 && 1 / v < 0) negativeZero = true;
  }
  if (negativeZero) return Array.from(values).sort((a, b) => a - b);
  return values.sort();
}

/** A missing date first, then the texts in byte order. */
function compareDateText(a: string | null, b: string | null): number {
  if (!a) return b ? -1 : 0;
  if (!b) return 1;
  return a < b ? -1 : a > b ? 1 : 0;
}

/** A found cache with its placing date and its age in days when it was found (null when unknown or negative). */
export interface PlacedFind {
  iso: string;
  cache: CacheRecord;
  ageDaysAtFind: number | null;
}

const compareOldest = (a: PlacedFind, b: PlacedFind) =>
  a.iso < b.iso ? -1 : a.iso > b.iso ? 1 : compareText(a.cache.gcCode, b.cache.gcCode);

/**
 * The ten oldest of the placed finds that are not Lab caches, offered in the
 * caches' order, and their average age when found. Kept while the finds are
 * walked, so that only the ten are held.
 */
export class OldestFinds {
  private readonly top = new TopList<PlacedFind>(10, compareOldest);
  private ageSum = 0;
  private ageCount = 0;

  add(entry: PlacedFind): void {
    if (entry.ageDaysAtFind !== null) {
      this.ageSum += entry.ageDaysAtFind;
      this.ageCount += 1;
    }
    this.top.offer(entry);
  }

  figures(): Pick<FindStatistics, "oldestCaches" | "avgCacheAgeDaysAtFind"> {
    return { oldestCaches: this.top.items, avgCacheAgeDaysAtFind: this.ageCount ? this.ageSum / this.ageCount : null };
  }
}
