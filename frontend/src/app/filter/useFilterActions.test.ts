import { describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import { useState } from "react";
import { newDefaultFilter, type FilterState } from "../../filter/filterState";
import { uiTexts } from "../../i18n/uiTexts";
import { testCache } from "../../domain/testCache";

import { resetHost } from "../../test/fakeHost";
import { useFilterActions } from "./useFilterActions";
import type { SavedFilter } from "../../domain/savedFilter";

vi.mock("../../host/adapter", async () => (await import("../../test/fakeHost")).fakeAdapter);

const t = uiTexts.de;
const dosen: SavedFilter = { id: "p1", name: "Dosen", filter: { nameQuery: "dose", foundStatus: "unfound" } };
const flagged: SavedFilter = { id: "p2", name: "Markiert", filter: { userFlag: "flagged" } };

function setup(initial: { filter?: FilterState; presetId?: string; presets?: SavedFilter[] } = {}) {
  const showToast = vi.fn();
  const openFilterDialog = vi.fn();
  const hook = renderHook(() => {
    const [filter, setFilter] = useState(initial.filter ?? newDefaultFilter());
    const [activePresetId, setActivePresetId] = useState(initial.presetId ?? "");
    const [searchText, setSearchText] = useState("dose");
    const [savedFilters, setSavedFilters] = useState(initial.presets ?? [dosen, flagged]);
    const actions = useFilterActions({ t, savedFilters, setSavedFilters, setFilter, setActivePresetId, setSearchText, showToast, openFilterDialog });
    return { filter, activePresetId, searchText, savedFilters, actions };
  });
  return { hook, showToast, openFilterDialog, now: () => hook.result.current };
}

describe("the shell's filter operations", () => {
  it.each([
    ["unchanged preset stays marked", (f: FilterState) => f, "p1"],
    ["a changed field unmarks it", (f: FilterState) => ({ ...f, maxDifficulty: 3 }), ""],
    ["a differing id or caption does not", (f: FilterState) => ({ ...f, distanceCenterLabel: "x", nameRuleGroups: f.nameRuleGroups.map((g) => ({ ...g, id: "other" })) }), "p1"],
  ])("apply from the dialog: %s", (_label, change, marked) => {
    const s = setup();
    act(() => s.now().actions.selectFilterPreset("p1"));
    const loaded = s.now().filter;
    act(() => s.now().actions.applyFilterFromDialog(change(loaded), "p1"));
    expect(s.now().activePresetId).toBe(marked);
  });

  it("an unknown preset id changes nothing; the empty id clears filter and preset but keeps the search", () => {
    const s = setup();
    act(() => s.now().actions.selectFilterPreset("p2"));
    expect(s.now()).toMatchObject({ activePresetId: "p2", filter: { userFlag: "flagged" } });
    act(() => s.now().actions.selectFilterPreset("nope"));
    expect(s.now()).toMatchObject({ activePresetId: "p2", filter: { userFlag: "flagged" } });
    act(() => s.now().actions.selectFilterPreset(""));
    expect(s.now()).toMatchObject({ activePresetId: "", filter: newDefaultFilter(), searchText: "dose" });
    act(() => s.now().actions.resetFilters());
    expect(s.now().searchText).toBe("");
  });

  it("applying with an id that no preset has marks nothing", () => {
    const s = setup();
    act(() => s.now().actions.applyFilterFromDialog(newDefaultFilter(), "gone"));
    expect(s.now().activePresetId).toBe("");
  });

  it("the flag toggle switches between flagged and all and clears the preset", () => {
    const s = setup();
    act(() => s.now().actions.selectFilterPreset("p1"));
    act(() => s.now().actions.toggleUserFlagFilter());
    expect(s.now()).toMatchObject({ activePresetId: "", filter: { userFlag: "flagged", foundStatus: "unfound" } });
    act(() => s.now().actions.toggleUserFlagFilter());
    expect(s.now().filter.userFlag).toBe("all");
  });

  it.each([
    ["sets 10 km when unset", null, 10],
    ["keeps a maximum", 25, 25],
  ])("the radius filter from a row %s, clears the preset and opens the dialog", (_label, max, expected) => {
    const s = setup({ filter: { ...newDefaultFilter(), maxDistanceKm: max, minDistanceKm: 1 }, presetId: "p1" });
    act(() => s.now().actions.radiusFilterFromCache(testCache({ gcCode: "GC12", name: "Turm", lat: 50.5, lon: 8.25 })));
    expect(s.now().filter).toMatchObject({
      distanceCenterMode: "custom",
      distanceCenterLat: 50.5,
      distanceCenterLon: 8.25,
      distanceCenterLabel: "GC12 – Turm",
      minDistanceKm: 1,
      maxDistanceKm: expected,
    });
    expect(s.now().activePresetId).toBe("");
    expect(s.openFilterDialog).toHaveBeenCalled();
  });

  it("saving replaces the list with the answer, toasts and answers the entry of that name in any case", async () => {
    const sent: unknown[] = [];
    resetHost({ save_filter_preset: (a) => (sent.push(a?.preset), [{ id: "p9", name: "NEU", filter: {} }, dosen]) });
    const s = setup();
    let saved: SavedFilter | null = null;
    await act(async () => void (saved = await s.now().actions.saveFilterPreset("neu", newDefaultFilter())));
    expect(sent[0]).toMatchObject({ id: expect.stringMatching(/^flt_\d+$/), name: "neu" });
    expect(saved).toMatchObject({ id: "p9" });
    expect(s.now().savedFilters.map((p) => p.id)).toEqual(["p9", "p1"]);
    expect(s.showToast).toHaveBeenCalledWith("success", t.filterPresetSaved("neu"));
  });

  it.each([
    ["save", "save_filter_preset", (a: ReturnType<typeof useFilterActions>) => a.saveFilterPreset("x", newDefaultFilter(), "p1")],
    ["delete", "delete_filter_preset", (a: ReturnType<typeof useFilterActions>) => a.deleteFilterPreset("p1", "Dosen")],
  ])("a failed %s shows the back end's text and leaves the list", async (_label, command, run) => {
    resetHost({ [command]: () => Promise.reject("Filter konnte nicht gespeichert werden: voll") });
    const s = setup({ presetId: "p1" });
    await act(async () => void (await run(s.now().actions)));
    expect(s.showToast).toHaveBeenCalledWith("error", "Filter konnte nicht gespeichert werden: voll");
    expect(s.now().savedFilters).toEqual([dosen, flagged]);
    expect(s.now().activePresetId).toBe("p1");
  });

  it.each([
    ["the active preset clears it", "p1", ""],
    ["another preset keeps the active one", "p2", "p2"],
  ])("deleting %s", async (_label, active, after) => {
    resetHost({ delete_filter_preset: () => [flagged] });
    const s = setup();
    act(() => s.now().actions.selectFilterPreset(active));
    const filterBefore = s.now().filter;
    await act(async () => s.now().actions.deleteFilterPreset("p1", "Dosen"));
    expect(s.now().activePresetId).toBe(after);
    expect(s.now().filter).toBe(filterBefore);
    expect(s.showToast).toHaveBeenCalledWith("success", t.filterPresetDeleted("Dosen"));
  });
});
