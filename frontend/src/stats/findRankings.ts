// Rankings of the find statistics: owners, attributes, favourite points and
// the oldest caches found.
import type { CacheRecord } from "../app/data/cacheRecord";
import { isLabType } from "../domain/cacheTypes";
import { compareText } from "../domain/collation";
import { dayNumber, parseFindDate } from "./findDates";
import type { FindStatistics } from "./findStatisticsTypes";

export function topOwners(finds: CacheRecord[]): Pick<FindStatistics, "topOwners" | "distinctOwnerCount"> {
  const groups = new Map<string, { count: number; spellings: Map<string, number> }>();
  let withOwner = 0;
  for (const c of finds) {
    const owner = (c.owner?.trim() || c.placedBy?.trim() || "").trim();
    if (!owner) continue;
    withOwner += 1;
    const key = owner.toLowerCase();
    const g = groups.get(key) ?? { count: 0, spellings: new Map<string, number>() };
    g.count += 1;
    g.spellings.set(owner, (g.spellings.get(owner) ?? 0) + 1);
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
    const seen = new Set<number>();
    for (const a of c.attributes) {
      const key = a.attributeId * 2 + (a.inc ? 1 : 0);
      if (seen.has(key)) continue;
      seen.add(key);
      const entry = counts.get(key) ?? { attributeId: a.attributeId, inc: a.inc, count: 0 };
      entry.count += 1;
      counts.set(key, entry);
    }
  }
  const list = [...counts.values()]
    .sort((a, b) => b.count - a.count || a.attributeId - b.attributeId || Number(b.inc) - Number(a.inc))
    .slice(0, 30)
    .map((e) => ({ ...e, pct: (e.count / withAttributes) * 100 }));
  return { topAttributes: list, cachesWithAttributesCount: withAttributes, distinctAttributeCount: counts.size };
}

/**
 * The first n items in the order of `cmp`, as a stable sort would give them,
 * without sorting the whole list.
 */
export function firstSorted<T>(items: readonly T[], n: number, cmp: (a: T, b: T) => number): T[] {
  const top: T[] = [];
  for (const item of items) {
    if (top.length === n && cmp(item, top[n - 1]) >= 0) continue;
    let at = top.length;
    while (at > 0 && cmp(item, top[at - 1]) < 0) at -= 1;
    top.splice(at, 0, item);
    if (top.length > n) top.pop();
  }
  return top;
}

export function favoriteStats(finds: CacheRecord[]): FindStatistics["favoriteStats"] {
  const counted = finds.filter((c) => typeof c.favoritePoints === "number" && Number.isFinite(c.favoritePoints) && c.favoritePoints >= 0);
  if (!counted.length) return null;
  const values = counted.map((c) => c.favoritePoints as number).sort((a, b) => a - b);
  const total = values.reduce((s, v) => s + v, 0);
  const mid = Math.floor(values.length / 2);
  const median = values.length % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
  const topCaches = firstSorted(
    counted.filter((c) => (c.favoritePoints as number) > 0),
    10,
    (a, b) =>
      (b.favoritePoints as number) - (a.favoritePoints as number) ||
      compareDateText(a.foundDate, b.foundDate) ||
      compareText(a.gcCode, b.gcCode),
  );
  return {
    count: counted.length,
    withFavoritesCount: values.filter((v) => v > 0).length,
    total,
    avg: total / counted.length,
    median,
    topCaches,
  };
}

/** A missing date first, then the texts in byte order. */
function compareDateText(a: string | null, b: string | null): number {
  if (!a) return b ? -1 : 0;
  if (!b) return 1;
  return a < b ? -1 : a > b ? 1 : 0;
}

export function oldestCaches(finds: CacheRecord[]): Pick<FindStatistics, "oldestCaches" | "avgCacheAgeDaysAtFind"> {
  const placed = finds
    .filter((c) => !isLabType(c.cacheType ?? ""))
    .map((c) => ({ c, placed: parseFindDate(c.placedDate) }))
    .filter((e): e is { c: CacheRecord; placed: NonNullable<ReturnType<typeof parseFindDate>> } => e.placed !== null)
    .map(({ c, placed }) => {
      const found = parseFindDate(c.foundDate);
      const age = found ? dayNumber(found) - dayNumber(placed) : null;
      return { iso: placed.iso, cache: c, ageDaysAtFind: age !== null && age >= 0 ? age : null };
    });
  const ages = placed.map((e) => e.ageDaysAtFind).filter((a): a is number => a !== null);
  return {
    oldestCaches: firstSorted(placed, 10, (a, b) => (a.iso < b.iso ? -1 : a.iso > b.iso ? 1 : compareText(a.cache.gcCode, b.cache.gcCode))),
    avgCacheAgeDaysAtFind: ages.length ? ages.reduce((s, a) => s + a, 0) / ages.length : null,
  };
}
