import { describe, expect, it } from "vitest";
import type { CacheRecord } from "../../domain/cacheRecord";
import { patchFromPageEvent } from "./pageScrapePatch";

const row = (gcCode: string) => ({ gcCode, favoritePoints: 3, personalNote: null }) as unknown as CacheRecord;

describe("patchFromPageEvent", () => {
  it("patches the row whose code matches ignoring case, and nothing for a bad payload", () => {
    const list = [row("gc1a2b"), row("GC2000")];
    const patched = patchFromPageEvent(list, "gc-cache-favorites-updated", { gcCode: "GC1A2B", favoritePoints: 1234 });
    expect(patched.map((c) => c.favoritePoints)).toEqual([1234, 3]);
    const noted = patchFromPageEvent(list, "gc-cache-personal-note-updated", { gcCode: "gc2000", personalNote: "Hallo" });
    expect(noted[1].personalNote).toBe("Hallo");
    expect(patchFromPageEvent(list, "gc-cache-favorites-updated", { gcCode: "GC1A2B", favoritePoints: "x" })).toBe(list);
    expect(patchFromPageEvent(list, "gc-cache-personal-note-updated", null)).toBe(list);
  });
});
