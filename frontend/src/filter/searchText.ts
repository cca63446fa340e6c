// The text the quick search looks into, kept per record. Records are never
// changed in place (an edit makes a new record), so a record's text stays
// valid for as long as the record lives.
import type { CacheRecord } from "../domain/cacheRecord";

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

// The texts of a list joined into one string, so a keystroke scans them in one
// pass instead of testing each record. The separator never occurs in a query
// (one that holds it is tested record by record), so no match spans two texts.
const SEPARATOR = "\u0000";

interface SearchIndex {
  joined: string;
  /** Where each text starts in `joined`; one entry more, one past the end. */
  starts: Int32Array;
}

const listIndexes = new WeakMap<readonly CacheRecord[], SearchIndex>();

function indexOfParts(texts: readonly string[], parts: readonly string[]): SearchIndex {
  const starts = new Int32Array(texts.length + 1);
  let at = 0;
  for (let i = 0; i < texts.length; i++) {
    starts[i] = at;
    at += texts[i].length + 1;
  }
  starts[texts.length] = at;
  return { joined: parts.join(SEPARATOR), starts };
}

function searchIndexOf(caches: readonly CacheRecord[]): SearchIndex {
  let index = listIndexes.get(caches);
  if (index === undefined) {
    const texts = searchTextsOf(caches);
    index = indexOfParts(texts, texts);
    listIndexes.set(caches, index);
  }
  return index;
}

/** Position by position, 1 where the record's search text contains `query` (lower case, not blank). */
export function searchHits(caches: readonly CacheRecord[], query: string): Uint8Array {
  const hits = new Uint8Array(caches.length);
  if (query.includes(SEPARATOR)) {
    const texts = searchTextsOf(caches);
    for (let i = 0; i < texts.length; i++) if (texts[i].includes(query)) hits[i] = 1;
    return hits;
  }
  const { joined, starts } = searchIndexOf(caches);
  let record = 0;
  let at = joined.indexOf(query);
  while (at !== -1) {
    while (starts[record + 1] <= at) record++;
    hits[record] = 1;
    // The next match that can count starts in the next record.
    at = record + 1 < caches.length ? joined.indexOf(query, starts[record + 1]) : -1;
  }
  return hits;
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
const PART_SIZE = 256;

/**
 * Builds the search texts of a list and their joined form in slices of about
 * 8 ms between other work, so the first keystroke of a large list does not
 * build them; the returned function stops it.
 */
export function prewarmSearchText(caches: readonly CacheRecord[], schedule: (run: () => void) => void = (run) => setTimeout(run, 0)): () => void {
  let stopped = false;
  if (listIndexes.has(caches)) return () => {};
  const texts = new Array<string>(caches.length);
  // The texts joined a part at a time; the last slice joins the parts.
  const parts: string[] = [];
  let next = 0;
  const slice = () => {
    if (stopped) return;
    const end = performance.now() + SLICE_MS;
    while (next < caches.length) {
      texts[next] = searchHaystack(caches[next]);
      next++;
      if (next % PART_SIZE === 0 || next === caches.length) {
        parts.push(texts.slice(next - (next % PART_SIZE || PART_SIZE), next).join(SEPARATOR));
        if (performance.now() >= end) break;
      }
    }
    if (next < caches.length) {
      schedule(slice);
      return;
    }
    if (!listTexts.has(caches)) listTexts.set(caches, texts);
    if (!listIndexes.has(caches)) listIndexes.set(caches, indexOfParts(listTexts.get(caches)!, parts));
  };
  schedule(slice);
  return () => {
    stopped = true;
  };
}
