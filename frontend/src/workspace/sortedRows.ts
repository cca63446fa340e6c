// The table's rows of a list in one order, kept per list for its last order.
// Lists and records are never changed in place, and the text ranks a sort
// uses keep their order, so a kept answer stays true:
// - clearing a search hands the table the whole list again, whose rows are
//   then not sorted anew;
// - a narrower list taken from the whole one in its order (a search keystroke,
//   a filter) is the whole list's sorted rows that it holds, because the sort
//   is stable and every row's keys are its own: two rows keep their order in
//   any list that holds both.
import type { CacheRecord } from "../domain/cacheRecord";
import { collationLanguage } from "../domain/collation";
import type { LatLon } from "../domain/coordinates";
import type { SortDir } from "./columnPrefs";
import { rowsInOrder, sortOrder } from "./sortCaches";

interface KeptSort {
  key: string;
  order: Uint32Array;
  rows: CacheRecord[];
}

const lastSorts = new WeakMap<readonly CacheRecord[], KeptSort>();

/**
 * The rows of `part` in the whole list's sorted order, when `part` is the
 * whole list's rows in their order; else null.
 */
function pickInOrder(whole: readonly CacheRecord[], wholeOrder: Uint32Array, part: readonly CacheRecord[]): CacheRecord[] | null {
  const held = new Uint8Array(whole.length);
  let next = 0;
  for (let i = 0; i < whole.length && next < part.length; i++) {
    if (whole[i] === part[next]) {
      held[i] = 1;
      next++;
    }
  }
  if (next !== part.length) return null;
  const out = new Array<CacheRecord>(part.length);
  let k = 0;
  for (let i = 0; i < wholeOrder.length; i++) if (held[wholeOrder[i]] === 1) out[k++] = whole[wholeOrder[i]];
  return out;
}

/**
 * `sortCaches` of the list, answered from the list's last sort when field,
 * direction and reference agree, or from the last sort of `whole` (the list
 * the rows were taken from) under the same order.
 */
export function sortedRowsOf(
  caches: readonly CacheRecord[],
  sortField: string,
  sortDir: SortDir,
  refPoint: LatLon | null,
  whole?: readonly CacheRecord[],
): CacheRecord[] {
  const key = `${sortField}|${sortDir}|${refPoint ? `${refPoint.lat},${refPoint.lon}` : ""}|${collationLanguage()}`;
  const kept = lastSorts.get(caches);
  if (kept !== undefined && kept.key === key) return kept.rows;
  const wholeSort = whole !== undefined && whole !== caches ? lastSorts.get(whole) : undefined;
  if (wholeSort !== undefined && wholeSort.key === key && caches.length < whole!.length) {
    const rows = pickInOrder(whole!, wholeSort.order, caches);
    if (rows !== null) return rows;
  }
  const order = sortOrder(caches, sortField, sortDir, refPoint);
  const rows = rowsInOrder(caches, order);
  lastSorts.set(caches, { key, order, rows });
  return rows;
}
