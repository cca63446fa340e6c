// The text the quick search looks into, kept per record. Records are never
// changed in place (an edit makes a new record), so a record's text stays
// valid for as long as the record lives.
import type { CacheRecord } from "../app/data/cacheRecord";

const haystacks = new WeakMap<CacheRecord, string>();

function userText(c: CacheRecord): string {
  return [c.userData1, c.userData2, c.userData3, c.userData4, c.personalNote].filter((v) => v !== null && v !== "").join(" ");
}

function buildHaystack(c: CacheRecord): string {
  return [c.gcCode, c.name, c.owner ?? "", c.placedBy ?? "", c.country ?? "", c.state ?? "", c.cacheType, c.container, userText(c)]
    .join(" ")
    .toLowerCase();
}

/** Neighbouring fields joined by one blank, lower-cased, so a search can span two. */
export function searchHaystack(c: CacheRecord): string {
  let text = haystacks.get(c);
  if (text === undefined) {
    text = buildHaystack(c);
    haystacks.set(c, text);
  }
  return text;
}

// The texts of a whole list in its order, so a keystroke reads them by index.
const listTexts = new WeakMap<readonly CacheRecord[], string[]>();

/** The search texts of a list, position by position (a list is never changed in place either). */
export function searchTextsOf(caches: readonly CacheRecord[]): string[] {
  let texts = listTexts.get(caches);
  if (texts === undefined) {
    texts = caches.map(searchHaystack);
    listTexts.set(caches, texts);
  }
  return texts;
}

const listNames = new WeakMap<readonly CacheRecord[], string[]>();

/** The lower-cased names of a list, position by position, for the name rules of repeated passes. */
export function lowerNamesOf(caches: readonly CacheRecord[]): string[] {
  let names = listNames.get(caches);
  if (names === undefined) {
    names = caches.map((c) => c.name.toLowerCase());
    listNames.set(caches, names);
  }
  return names;
}

const SLICE_MS = 8;

/**
 * Builds the search texts of a list in slices of about 8 ms between other
 * work, so the first keystroke of a large list does not build them all; the
 * returned function stops it.
 */
export function prewarmSearchText(caches: readonly CacheRecord[], schedule: (run: () => void) => void = (run) => setTimeout(run, 0)): () => void {
  let stopped = false;
  if (listTexts.has(caches)) return () => {};
  const texts = new Array<string>(caches.length);
  let next = 0;
  const slice = () => {
    if (stopped) return;
    const end = performance.now() + SLICE_MS;
    while (next < caches.length) {
      texts[next] = searchHaystack(caches[next]);
      next++;
      if ((next & 255) === 0 && performance.now() >= end) break;
    }
    if (next < caches.length) schedule(slice);
    else if (!listTexts.has(caches)) listTexts.set(caches, texts);
  };
  schedule(slice);
  return () => {
    stopped = true;
  };
}
