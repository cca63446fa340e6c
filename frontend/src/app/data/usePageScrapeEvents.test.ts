import { describe, expect, it, vi } from "vitest";
import { act, renderHook, waitFor } from "@testing-library/react";
import { useState } from "react";
import type { CacheRecord } from "../../domain/cacheRecord";
import { emitHostEvent, host, resetHost } from "../../test/fakeHost";
import { patchFromPageEvent, usePageScrapeEvents } from "./usePageScrapeEvents";

vi.mock("../../host/adapter", async () => (await import("../../test/fakeHost")).fakeAdapter);

const row = (gcCode: string) => ({ gcCode, favoritePoints: 3, personalNote: null }) as unknown as CacheRecord;

describe("usePageScrapeEvents", () => {
  it("patches the row whose code matches ignoring case, and nothing for a bad payload", () => {
    const list = [row("gc1a2b"), row("GC2000")];
    const patched = patchFromPageEvent(list, "gc-cache-favorites-updated", { gcCode: "GC1A2B", favoritePoints: 1234 });
    expect(patched.map((c) => c.favoritePoints)).toEqual([1234, 3]);
    const noted = patchFromPageEvent(list, "gc-cache-personal-note-updated", { gcCode: "gc2000", personalNote: "Hallo" });
    expect(noted[1].personalNote).toBe("Hallo");
    expect(patchFromPageEvent(list, "gc-cache-favorites-updated", { gcCode: "GC1A2B", favoritePoints: "x" })).toBe(list);
    expect(patchFromPageEvent(list, "gc-cache-personal-note-updated", null)).toBe(list);
  });

  it("listens to both events while mounted", async () => {
    resetHost({});
    const hook = renderHook(() => {
      const [caches, setCaches] = useState([row("GC1A2B")]);
      usePageScrapeEvents(setCaches as never);
      return caches;
    });
    await waitFor(() => expect(host.listeners.has("gc-cache-personal-note-updated")).toBe(true));
    act(() => emitHostEvent("gc-cache-favorites-updated", { gcCode: "gc1a2b", favoritePoints: 9 }));
    act(() => emitHostEvent("gc-cache-personal-note-updated", { gcCode: "GC1A2B", personalNote: "Vom Listing" }));
    expect(hook.result.current[0].favoritePoints).toBe(9);
    expect(hook.result.current[0].personalNote).toBe("Vom Listing");
  });
});
