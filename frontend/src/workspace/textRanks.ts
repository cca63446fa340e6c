// Ranks of the texts of one field in the user's collation, kept per field by
// record. Ranks taken over a larger list order every part of it the same way,
// so a narrower list (a search keystroke) reuses them; a record the ranks do
// not know forces a new ranking. Ranking a large list is the slow part of a
// text sort, so `prewarmTextRanks` can do it in small slices while the page is
// idle, before anyone sorts by that column.
import type { CacheRecord } from "../domain/cacheRecord";
import { collationLanguage, compareText } from "../domain/collation";

export type TextField = "gcCode" | "name" | "cacheType" | "container" | "owner" | "placedBy" | "placedDate" | "foundDate"
  | "lastFoundDate" | "importedAt" | "country" | "state" | "userData1" | "userData2" | "userData3" | "userData4"
  | "personalNote" | "lastLogDate";

const TEXT_FIELDS: ReadonlySet<string> = new Set<TextField>([
  "gcCode", "name", "cacheType", "container", "owner", "placedBy", "placedDate", "foundDate", "lastFoundDate",
  "importedAt", "country", "state", "userData1", "userData2", "userData3", "userData4", "personalNote", "lastLogDate",
]);

export function isTextField(field: string): field is TextField {
  return TEXT_FIELDS.has(field);
}

const rankCache = new Map<TextField, WeakMap<CacheRecord, number>>();
let rankedIn = collationLanguage();

/** The ranks kept so far, forgotten when the interface language (and with it the collation) has changed. */
function ranksOf(field: TextField): WeakMap<CacheRecord, number> | undefined {
  if (rankedIn !== collationLanguage()) {
    rankCache.clear();
    rankedIn = collationLanguage();
  }
  return rankCache.get(field);
}

function textOf(c: CacheRecord, field: TextField): string {
  const v = c[field];
  return typeof v === "string" ? v : "";
}

/** The cached ranks of the rows, or null when the cache does not know every row. */
function cachedRanks(rows: readonly CacheRecord[], field: TextField): Float64Array | null {
  const cached = ranksOf(field);
  if (!cached) return null;
  const out = new Float64Array(rows.length);
  for (let i = 0; i < rows.length; i++) {
    const r = cached.get(rows[i]);
    if (r === undefined) return null;
    out[i] = r;
  }
  return out;
}

function distinctTexts(rows: readonly CacheRecord[], field: TextField): string[] {
  return [...new Set(rows.map((c) => textOf(c, field)))];
}

/** Stores the ranks of the rows from their distinct texts in collation order. */
function storeRanks(rows: readonly CacheRecord[], field: TextField, sorted: readonly string[]): Float64Array {
  const rankOf = new Map<string, number>();
  for (let i = 0; i < sorted.length; i++) {
    // texts equal under the collation (differing only in what it ignores) share a rank
    const same = i > 0 && compareText(sorted[i - 1], sorted[i]) === 0;
    rankOf.set(sorted[i], same ? rankOf.get(sorted[i - 1])! : i);
  }
  const out = new Float64Array(rows.length);
  const ranks = new WeakMap<CacheRecord, number>();
  for (let i = 0; i < rows.length; i++) {
    out[i] = rankOf.get(textOf(rows[i], field))!;
    ranks.set(rows[i], out[i]);
  }
  rankCache.set(field, ranks);
  return out;
}

export function textRanks(rows: readonly CacheRecord[], field: TextField): Float64Array {
  return cachedRanks(rows, field) ?? storeRanks(rows, field, inCollationOrder(distinctTexts(rows, field)));
}

/**
 * The order of a stable sort of the rows by the field's text when the texts
 * stand in collation order already, found in one pass with the sort's own
 * comparison: ascending the rows as they are; descending the rows reversed
 * when no two texts are equal (equal ones would keep their order). Else null.
 */
export function orderWhenSorted(rows: readonly CacheRecord[], field: TextField, desc: boolean): Uint32Array | null {
  const n = rows.length;
  for (let i = 1; i < n; i++) {
    const c = compareText(textOf(rows[i - 1], field), textOf(rows[i], field));
    if (c > 0 || (c === 0 && desc)) return null;
  }
  const order = new Uint32Array(n);
  for (let i = 0; i < n; i++) order[i] = desc ? n - 1 - i : i;
  return order;
}

/**
 * The texts sorted stably in the collation. Texts already in that order (the
 * codes of a list as the back end sends it) cost one comparison each instead
 * of a whole sort.
 */
function inCollationOrder(texts: string[]): string[] {
  for (let i = 1; i < texts.length; i++) if (compareText(texts[i - 1], texts[i]) > 0) return texts.sort(compareText);
  return texts;
}

const RUN = 512;
const STEP = 2048;

/** A stable merge sort in the user's collation that yields every few thousand comparisons. */
export function* collationSortSteps(items: readonly string[]): Generator<void, string[]> {
  const n = items.length;
  let src = items.slice();
  for (let lo = 0; lo < n; lo += RUN) {
    const run = src.slice(lo, lo + RUN).sort(compareText);
    for (let k = 0; k < run.length; k++) src[lo + k] = run[k];
    yield;
  }
  let dst = new Array<string>(n);
  let count = 0;
  for (let width = RUN; width < n; width *= 2) {
    for (let lo = 0; lo < n; lo += 2 * width) {
      const mid = Math.min(lo + width, n);
      const hi = Math.min(lo + 2 * width, n);
      let i = lo;
      let j = mid;
      let k = lo;
      while (i < mid && j < hi) {
        dst[k++] = compareText(src[j], src[i]) < 0 ? src[j++] : src[i++];
        if (++count % STEP === 0) yield;
      }
      while (i < mid) dst[k++] = src[i++];
      while (j < hi) dst[k++] = src[j++];
    }
    [src, dst] = [dst, src];
  }
  return src;
}

const SLICE_MS = 8;

/**
 * Ranks the field's texts of the rows in slices of about 8 ms between other
 * work; the returned function stops it. Nothing is done when the ranks are known.
 */
export function prewarmTextRanks(rows: readonly CacheRecord[], field: TextField, schedule: (run: () => void) => void = (run) => setTimeout(run, 0)): () => void {
  let stopped = false;
  if (cachedRanks(rows, field)) return () => {};
  const language = collationLanguage();
  const steps = collationSortSteps(distinctTexts(rows, field));
  const slice = () => {
    if (stopped) return;
    const end = performance.now() + SLICE_MS;
    for (;;) {
      const step = steps.next();
      if (step.done) {
        if (language === collationLanguage() && !cachedRanks(rows, field)) storeRanks(rows, field, step.value);
        return;
      }
      if (performance.now() >= end) break;
    }
    schedule(slice);
  };
  schedule(slice);
  return () => {
    stopped = true;
  };
}
