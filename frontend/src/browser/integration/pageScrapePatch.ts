import type { CacheRecord } from "../../domain/cacheRecord";

export const FAVORITES_UPDATED = "gc-cache-favorites-updated";
export const PERSONAL_NOTE_UPDATED = "gc-cache-personal-note-updated";

/** The list after the browser wrote a listing's favourite points or note into a cache (codes compared ignoring case). */
export function patchFromPageEvent(list: CacheRecord[], event: string, payload: unknown): CacheRecord[] {
  if (!payload || typeof payload !== "object") return list;
  const { gcCode, favoritePoints, personalNote } = payload as Record<string, unknown>;
  if (typeof gcCode !== "string") return list;
  let patch: Partial<CacheRecord> | null = null;
  if (event === FAVORITES_UPDATED && typeof favoritePoints === "number") patch = { favoritePoints };
  if (event === PERSONAL_NOTE_UPDATED && typeof personalNote === "string") patch = { personalNote };
  if (!patch) return list;
  const code = gcCode.toUpperCase();
  return list.map((c) => (c.gcCode.toUpperCase() === code ? { ...c, ...patch } : c));
}
