import { describe, expect, it, vi } from "vitest";
import { useLayoutEffect } from "react";
import { act, renderHook } from "@testing-library/react";
import { cache } from "../../test/fixtures";
import type { CacheRecord } from "../../domain/cacheRecord";
import { useOnActivePathChange, useWorkspaceState } from "./useWorkspaceState";

function setup(initialPath: string | null, initialList = [cache("GC1"), cache("GC2"), cache("GC3")]) {
  return renderHook(
    ({ path, list }: { path: string | null; list: CacheRecord[] }) => {
      const ws = useWorkspaceState(list);
      useOnActivePathChange(path, ws.resetForCollection);
      return ws;
    },
    { initialProps: { path: initialPath, list: initialList } },
  );
}

function fill(ws: ReturnType<typeof useWorkspaceState>) {
  ws.setSearchText("dose");
  ws.setFilter({ ...ws.filter, userFlag: "flagged" });
  ws.setActivePresetId("flt_1");
  ws.setSelectedCode("GC1");
  ws.setCheckedCodes(["GC1", "GC2"]);
  ws.setFocus({ code: "GC1", nonce: 4 });
  ws.setScrollToCode("GC2");
  ws.setTourCodes(["GC3"]);
  ws.mapViewStateRef.current = { zoom: 12 };
  ws.tableViewStateRef.current = { scrollTop: 300 };
}

describe("a change of the active collection", () => {
  it("clears selection, tour, focus, view memories, filter, preset and search", () => {
    const hook = setup("/db/Harz.db");
    act(() => fill(hook.result.current));
    // renaming the active collection keeps the list but changes the path
    hook.rerender({ path: "/db/Harz 2025.db", list: [cache("GC1"), cache("GC2"), cache("GC3")] });
    const ws = hook.result.current;
    expect([ws.searchText, ws.filter.userFlag, ws.activePresetId, ws.selectedCode, ws.scrollToCode]).toEqual(["", "all", "", null, null]);
    expect([ws.checkedCodes, ws.tourCodes]).toEqual([[], []]);
    expect(ws.focus.code).toBeNull();
    expect(ws.focus.nonce).toBe(4); // a later request for the same code still counts as new
    expect([ws.mapViewStateRef.current, ws.tableViewStateRef.current]).toEqual([null, null]);
  });

  // A click on the new list may come right after its first commit; a reset that ran later would undo it.
  it("resets before the commit is done, so nothing done after the first frame is undone", () => {
    const onChange = vi.fn();
    const seenByLayout: number[] = [];
    const hook = renderHook(
      ({ path }: { path: string }) => {
        useOnActivePathChange(path, onChange);
        useLayoutEffect(() => void seenByLayout.push(onChange.mock.calls.length), [path]);
      },
      { initialProps: { path: "/db/Harz.db" } },
    );
    hook.rerender({ path: "/db/Eifel.db" });
    expect(seenByLayout).toEqual([1, 2]);
  });

  it("keeps everything while the path stays the same", () => {
    const hook = setup("/db/Harz.db");
    act(() => fill(hook.result.current));
    hook.rerender({ path: "/db/Harz.db", list: [cache("GC1"), cache("GC2"), cache("GC3")] });
    expect(hook.result.current.searchText).toBe("dose");
    expect(hook.result.current.checkedCodes).toEqual(["GC1", "GC2"]);
  });
});

describe("checked codes", () => {
  it("drop a code that left the list and keep their identity when nothing left", () => {
    const list = [cache("GC1"), cache("GC2"), cache("GC3")];
    const hook = setup("/db/Harz.db", list);
    act(() => hook.result.current.setCheckedCodes(["GC3", "GC1"]));
    const before = hook.result.current.checkedCodes;
    hook.rerender({ path: "/db/Harz.db", list: [...list, cache("GC4")] });
    expect(hook.result.current.checkedCodes).toBe(before);
    hook.rerender({ path: "/db/Harz.db", list: [cache("GC1"), cache("GC2")] });
    expect(hook.result.current.checkedCodes).toEqual(["GC1"]);
  });
});
