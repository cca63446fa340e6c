import { describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import { newDefaultFilter } from "../../filter/filterState";
import type { CacheRecord } from "../../domain/cacheRecord";
import { useMacroPane } from "./useMacroPane";

const cache = (gcCode: string) => ({ gcCode }) as CacheRecord;

function setup() {
  const workspace = {
    filter: newDefaultFilter(),
    activePresetId: "flt_1",
    searchText: "alt",
    checkedCodes: ["GC9"],
    setFilter: vi.fn(),
    setActivePresetId: vi.fn(),
    setSearchText: vi.fn(),
    setCheckedCodes: vi.fn(),
  };
  const showMacrosTab = vi.fn();
  const hook = renderHook(() =>
    useMacroPane({ filteredCaches: [cache("GC3"), cache("GC1"), cache("GC2")], workspace, savedFilters: [], showMacrosTab }),
  );
  return { hook, workspace, showMacrosTab };
}

describe("useMacroPane", () => {
  it("hands the filtered codes in the order of the loaded list", () => {
    expect(setup().hook.result.current.filteredGcCodes).toEqual(["GC3", "GC1", "GC2"]);
  });

  it("an import asks for the first name, bumps the reload token and shows the tab; consuming clears the name", () => {
    const { hook, showMacrosTab } = setup();
    act(() => hook.result.current.onMacroImported("Tour"));
    expect(hook.result.current.selectMacroName).toBe("Tour");
    expect(hook.result.current.reloadToken).toBe(1);
    expect(showMacrosTab).toHaveBeenCalledTimes(1);
    act(() => hook.result.current.onSelectMacroConsumed());
    expect(hook.result.current.selectMacroName).toBeNull();
  });

  it("a filter action sets only what it changes", () => {
    const { hook, workspace } = setup();
    act(() => hook.result.current.onApplyMacroFilter({ clearFilter: false, filterGcCodes: [" gc5"], selectionCodes: ["GC5"] }));
    expect(workspace.setFilter).toHaveBeenCalledWith({ ...newDefaultFilter(), gcCodes: ["GC5"] });
    expect(workspace.setActivePresetId).toHaveBeenCalledWith("");
    expect(workspace.setSearchText).not.toHaveBeenCalled();
    expect(workspace.setCheckedCodes).toHaveBeenCalledWith(["GC5"]);
  });
});
