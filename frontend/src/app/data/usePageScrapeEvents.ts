import { useEffect } from "react";
import { listen, unlisten } from "../../host/adapter";
import type { CacheRecord } from "../../domain/cacheRecord";
import type { CachesUpdate } from "./useCollectionData";

const FAVORITES = "gc-cache-favorites-updated";
const NOTE = "gc-cache-personal-note-updated";

/** The list after the browser wrote a listing's favourite points or note into a cache (codes compared ignoring case). */
export function patchFromPageEvent(list: CacheRecord[], event: string, payload: unknown): CacheRecord[] {
  if (!payload || typeof payload !== "object") return list;
  const { gcCode, favoritePoints, personalNote } = payload as Record<string, unknown>;
  if (typeof gcCode !== "string") return list;
  let patch: Partial<CacheRecord> | null = null;
  if (event === FAVORITES && typeof favoritePoints === "number") patch = { favoritePoints };
  if (event === NOTE && typeof personalNote === "string") patch = { personalNote };
  if (!patch) return list;
  const code = gcCode.toUpperCase();
  return list.map((c) => (c.gcCode.toUpperCase() === code ? { ...c, ...patch } : c));
}

/** Shows at once what the built-in browser read from a listing into the open collection. */
export function usePageScrapeEvents(setCaches: (update: CachesUpdate) => void) {
  useEffect(() => {
    const subscriptions = [FAVORITES, NOTE].map((name) =>
      listen(name, (e) => setCaches((list) => patchFromPageEvent(list, name, e.payload))),
    );
    return () => subscriptions.forEach((s) => unlisten(s));
  }, [setCaches]);
}
