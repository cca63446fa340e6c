import { beforeEach, describe, expect, it, vi } from "vitest";
import { renderHook, waitFor } from "@testing-library/react";
import { defaultColumnPrefs, serializeColumnPrefs } from "./columnPrefs";
import { useColumnPrefs } from "./useColumnPrefs";

const { invoke } = vi.hoisted(() => ({ invoke: vi.fn() }));
vi.mock("../host/adapter", () => ({ invoke }));

beforeEach(() => invoke.mockReset());

describe("useColumnPrefs", () => {
  it.each([
    ["nothing stored", null, true],
    ["the defaults stored", serializeColumnPrefs(defaultColumnPrefs()), true],
    ["another sort stored", serializeColumnPrefs({ ...defaultColumnPrefs(), sortField: "name", sortDir: "desc" }), false],
  ])("loads the collection's preferences once (%s), keeping the shown ones when equal", async (_case, stored, kept) => {
    invoke.mockResolvedValue(stored);
    const onStored = vi.fn();
    const viewState = { current: null };
    const { result } = renderHook(() => useColumnPrefs("/db/a.db", viewState, onStored));
    const shown = result.current.prefs;
    await waitFor(() => expect(result.current.loaded).toBe(true));
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(result.current.prefs === shown).toBe(kept);
    expect(serializeColumnPrefs(result.current.prefs)).toBe(stored ?? serializeColumnPrefs(defaultColumnPrefs()));
    expect(onStored).toHaveBeenLastCalledWith(result.current.prefs, true);
  });
});
