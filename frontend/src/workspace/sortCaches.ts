// The table's sort over the whole filtered list. Every row's keys are taken
// once, texts become ranks in the user's collation, and the rows are sorted
// through an index array, so 100,000 rows sort in a few tens of milliseconds;
// rows whose texts stand in order already are not sorted at all.
import type { CacheRecord } from "../domain/cacheRecord";
import type { LatLon } from "../domain/coordinates";
import { hasUsableCoords } from "../domain/cacheTypes";
import { haversineKm, initialBearing } from "../domain/geo";
import type { SortDir } from "./columnPrefs";
import { isTextField, orderWhenSorted, textRanks, type TextField } from "./textRanks";

type KeyFn = (c: CacheRecord) => number;

function numericKeys(rows: readonly CacheRecord[], key: KeyFn): Float64Array {
  const out = new Float64Array(rows.length);
  for (let i = 0; i < rows.length; i++) out[i] = key(rows[i]);
  return out;
}

const usable = (c: CacheRecord) => hasUsableCoords(c);

/** The text field whose ranks alone order the rows under `field`; null for the fields sorted by numbers. */
function textSortField(field: string, ref: LatLon | null): TextField | null {
  switch (field) {
    case "difficulty":
    case "terrain":
    case "waypointCount":
    case "logCount":
    case "favoritePoints":
    case "hasCorrectedCoords":
    case "userFlag":
    case "elevation":
    case "lat":
    case "lon":
    case "recentLogs":
      return null;
    case "distance":
    case "bearing":
      return ref ? null : "gcCode";
    default:
      return isTextField(field) ? field : "gcCode";
  }
}

function primaryKeys(rows: readonly CacheRecord[], field: string, ref: LatLon | null): { keys: Float64Array; byCode: boolean } {
  const text = textSortField(field, ref);
  if (text !== null) return { keys: textRanks(rows, text), byCode: false };
  switch (field) {
    case "difficulty":
    case "terrain":
      return { keys: numericKeys(rows, (c) => c[field] ?? 0), byCode: false };
    case "waypointCount":
    case "logCount":
      return { keys: numericKeys(rows, (c) => c[field]), byCode: false };
    case "favoritePoints":
      return { keys: numericKeys(rows, (c) => c.favoritePoints ?? -1), byCode: false };
    case "hasCorrectedCoords":
    case "userFlag":
      return { keys: numericKeys(rows, (c) => (c[field] ? 1 : 0)), byCode: false };
    case "distance":
      return { keys: numericKeys(rows, (c) => (usable(c) ? haversineKm(ref!.lat, ref!.lon, c.lat, c.lon) : Infinity)), byCode: true };
    case "bearing":
      return { keys: numericKeys(rows, (c) => (usable(c) ? initialBearing(ref!.lat, ref!.lon, c.lat, c.lon) : 999)), byCode: true };
    case "elevation":
      return { keys: numericKeys(rows, (c) => (c.elevation === null || c.elevation === undefined ? -Infinity : c.elevation)), byCode: true };
    case "lat":
    case "lon":
      return { keys: numericKeys(rows, (c) => (usable(c) ? c[field] : -Infinity)), byCode: true };
    default: // "recentLogs"
      return { keys: numericKeys(rows, (c) => c.consecutiveDnfCount), byCode: false };
  }
}

function orderByComparison(n: number, p: Float64Array, s: Float64Array | null, desc: boolean): Uint32Array {
  const sign = desc ? -1 : 1;
  return Uint32Array.from(Array.from({ length: n }, (_, i) => i).sort((a, b) => sign * (p[a] - p[b] || (s ? s[a] - s[b] : 0)) || a - b));
}

/** Ranks by value of keys that are all whole or half numbers in a small range (ratings, counts, flags); else null. */
function valueRanks(keys: Float64Array): { ranks: Float64Array; size: number } | null {
  let min = Infinity;
  let max = -Infinity;
  for (let i = 0; i < keys.length; i++) {
    const k2 = keys[i] * 2;
    if (!Number.isFinite(k2) || k2 !== Math.floor(k2)) return null;
    if (keys[i] < min) min = keys[i];
    if (keys[i] > max) max = keys[i];
  }
  const size = (max - min) * 2 + 1;
  if (size > 4 * keys.length + 1024) return null;
  const ranks = new Float64Array(keys.length);
  for (let i = 0; i < keys.length; i++) ranks[i] = (keys[i] - min) * 2;
  return { ranks, size };
}

/** Order-keeping ranks of numeric keys (equal keys share a rank) and how many rank values there can be. */
function denseRanks(keys: Float64Array): { ranks: Float64Array; size: number } {
  const byValue = valueRanks(keys);
  if (byValue) return byValue;
  const sorted = Float64Array.from(keys).sort();
  const rankOf = new Map<number, number>();
  for (let i = 0; i < sorted.length; i++) if (!rankOf.has(sorted[i])) rankOf.set(sorted[i], rankOf.size);
  const ranks = new Float64Array(keys.length);
  for (let i = 0; i < keys.length; i++) ranks[i] = rankOf.get(keys[i])!;
  return { ranks, size: rankOf.size };
}

/**
 * The positions of the list's rows in the order of a stable sort by the
 * field; the comparison and its tie-breaks turn with the direction, fully
 * equal rows keep their input order. Each row gets one composite number
 * (primary rank, secondary rank, input position), so the sort itself is a
 * plain numeric sort of a typed array.
 */
export function sortOrder(caches: readonly CacheRecord[], sortField: string, sortDir: SortDir, refPoint: LatLon | null): Uint32Array {
  const n = caches.length;
  if (n < 2) return Uint32Array.from({ length: n }, (_, i) => i);
  const desc = sortDir === "desc";
  // The list as the back end sends it stands in code order already.
  const text = textSortField(sortField, refPoint);
  const kept = text === null ? null : orderWhenSorted(caches, text, desc);
  if (kept !== null) return kept;
  const { keys, byCode } = primaryKeys(caches, sortField, refPoint);
  const second = byCode ? textRanks(caches, "gcCode") : sortField === "recentLogs" ? textRanks(caches, "lastLogDate") : null;
  const p = denseRanks(keys);
  const s = second ? denseRanks(second) : { ranks: null, size: 1 };
  if (p.size * s.size * n > Number.MAX_SAFE_INTEGER) return orderByComparison(n, p.ranks, s.ranks, desc);
  const composite = new Float64Array(n);
  for (let i = 0; i < n; i++) {
    const pr = desc ? p.size - 1 - p.ranks[i] : p.ranks[i];
    const sr = s.ranks ? (desc ? s.size - 1 - s.ranks[i] : s.ranks[i]) : 0;
    composite[i] = (pr * s.size + sr) * n + i;
  }
  composite.sort();
  const order = new Uint32Array(n);
  for (let i = 0; i < n; i++) order[i] = composite[i] % n;
  return order;
}

/** A new list of the rows in the order of `sortOrder`. */
export function sortCaches(caches: readonly CacheRecord[], sortField: string, sortDir: SortDir, refPoint: LatLon | null): CacheRecord[] {
  return rowsInOrder(caches, sortOrder(caches, sortField, sortDir, refPoint));
}

export function rowsInOrder(caches: readonly CacheRecord[], order: Uint32Array): CacheRecord[] {
  const out = new Array<CacheRecord>(order.length);
  for (let i = 0; i < order.length; i++) out[i] = caches[order[i]];
  return out;
}
