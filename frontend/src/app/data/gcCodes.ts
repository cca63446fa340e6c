// The codes of a list in its order, made once per list and shared by every
// view that asks (lists and records are never changed in place).
import type { CacheRecord } from "../../domain/cacheRecord";

const listCodes = new WeakMap<readonly CacheRecord[], string[]>();

/** The codes of `caches`; shared, so no caller may change the answer. */
export function gcCodesOf(caches: readonly CacheRecord[]): string[] {
  let codes = listCodes.get(caches);
  if (codes === undefined) {
    codes = caches.map((c) => c.gcCode);
    listCodes.set(caches, codes);
  }
  return codes;
}
