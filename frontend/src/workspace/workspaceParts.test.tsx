import { describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { uiTexts } from "../i18n/uiTexts";
import { testCache } from "../domain/testCache";
import { deferred, host, resetHost } from "../test/fakeHost";
import { DetailDrawer, type DetailDrawerProps } from "./detail/DetailDrawer";
import { foundDateText, logTone } from "./detail/detailFormat";
import { RowContextMenu } from "./RowContextMenu";
import { ToolbarMenus } from "./toolbar/ToolbarMenus";

vi.mock("../host/adapter", async () => (await import("../test/fakeHost")).fakeAdapter);

const t = uiTexts.de;
const noop = () => {};
// The first render of a file pays for loading the icon set; on a loaded machine that alone can take seconds.
vi.setConfig({ testTimeout: 20000 });

describe("the toolbar menus", () => {
  const base = { totalCacheCount: 10, filteredCacheCount: 4, countProjectGcCaches: () => 3, checkedCount: 0, flaggedCount: 0, isFiltered: true, filterPending: false, t };
  const entry = (label: string) => screen.getByRole("button", { name: new RegExp(label.replace(/[.()]/g, "\\$&")) }) as HTMLButtonElement;

  it.each([
    ["delete filtered, filtered", { onDeleteFiltered: noop }, t.toolsDeleteFiltered, true],
    ["delete filtered, nothing filtered names the whole database", { isFiltered: false, onDeleteFiltered: noop }, t.toolsDeleteAll, true],
    ["delete filtered while the rules are matched", { filterPending: true, onDeleteFiltered: noop }, t.toolsDeleteFiltered, false],
    ["delete filtered with no rows", { filteredCacheCount: 0, onDeleteFiltered: noop }, t.toolsDeleteFiltered, false],
    ["clear flags with none flagged", { onClearAllUserFlags: noop }, t.actionsClearAllUserFlags, false],
    ["clear flags with flags", { flaggedCount: 2, onClearAllUserFlags: noop }, t.actionsClearAllUserFlags, true],
    ["bulk edit without its dialog", {}, t.toolsBulkEdit, false],
    ["Project-GC without valid codes", { countProjectGcCaches: () => 0, onImportProjectGcList: noop }, t.toolsProjectGcImport, false],
    ["Project-GC with codes", { onImportProjectGcList: noop }, t.toolsProjectGcImport, true],
  ])("actions: %s", (_label, patch, label, enabled) => {
    render(<ToolbarMenus {...base} {...patch} />);
    fireEvent.click(screen.getByRole("button", { name: new RegExp(t.actionsButton) }));
    expect(entry(label).disabled).toBe(!enabled);
  });

  it("one menu at a time; a press outside and Escape close; an entry closes first, then calls", () => {
    const onOpenStats = vi.fn();
    render(<ToolbarMenus {...base} onOpenStats={onOpenStats} />);
    fireEvent.click(screen.getByRole("button", { name: new RegExp(t.actionsButton) }));
    fireEvent.click(screen.getByRole("button", { name: new RegExp(t.toolsButton) }));
    expect(document.getElementById("toolbar-actions-dropdown")).toBeNull();
    expect(document.getElementById("toolbar-tools-dropdown")).not.toBeNull();
    fireEvent.mouseDown(document.body);
    expect(document.getElementById("toolbar-tools-dropdown")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: new RegExp(t.toolsButton) }));
    fireEvent.keyDown(window, { key: "Escape" });
    expect(document.getElementById("toolbar-tools-dropdown")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: new RegExp(t.toolsButton) }));
    fireEvent.click(entry(t.toolsFoundStats));
    expect(onOpenStats).toHaveBeenCalled();
    expect(document.getElementById("toolbar-tools-dropdown")).toBeNull();
  });
});

describe("the row menu", () => {
  const rows = [testCache({ gcCode: "GC3", name: "C" }), testCache({ gcCode: "GC1", name: "A", url: "javascript:alert(1)" }), testCache({ gcCode: "GC2", name: "B", url: "https://example.org/GC2" })];
  const actions = {
    onSelectCode: noop,
    onRadiusFilterFromCache: noop,
    onSetHomeCoords: noop,
    onToggleUserFlag: noop,
    onBulkSetUserFlag: noop,
    onOpenListing: noop,
    onDeleteCache: noop,
    onDeleteCaches: noop,
    onClose: noop,
    onToggleSingleCheck: noop,
    onClearSelection: noop,
  };
  const menu = (cache: (typeof rows)[number], checked: string[], onCopyText = vi.fn()) =>
    render(<RowContextMenu {...actions} x={0} y={0} cache={cache} caches={rows} checkedCodes={checked} onCopyText={onCopyText} />);

  it.each([
    ["three checked, right-click on an unchecked row: single", rows[0], ["GC1", "GC2"], "single"],
    ["three checked, right-click on a checked row: multi", rows[1], ["GC1", "GC2", "GC3"], "multi"],
    ["one checked, right-click on it: single", rows[1], ["GC1"], "single"],
  ])("%s", (_label, cache, checked, variant) => {
    menu(cache, checked);
    expect(screen.queryByText(t.ctxMultiSub) !== null).toBe(variant === "multi");
  });

  it.each([
    ["a web listing", rows[2], true],
    ["a javascript: address counts as none", rows[1], false],
    ["no address", rows[0], false],
  ])("%s", (_label, cache, shown) => {
    menu(cache, []);
    expect(screen.queryByText(t.ctxOpenListing) !== null).toBe(shown);
  });

  it("multi copies follow the order of the full list", () => {
    const onCopyText = vi.fn();
    menu(rows[1], ["GC2", "GC1", "GC3"], onCopyText);
    fireEvent.click(screen.getByText(t.ctxCopyAllCodes(3)));
    expect(onCopyText).toHaveBeenCalledWith("ctx-multi-codes", "GC3\nGC1\nGC2");
  });

  it("the selection entry reads remove for a checked row", () => {
    menu(rows[1], ["GC1"]);
    expect(screen.getByText(t.ctxRemoveFromSelection)).toBeTruthy();
  });
});

describe("the detail panel", () => {
  const base = (patch: Partial<DetailDrawerProps> = {}): DetailDrawerProps => ({
    selectedCache: testCache({ gcCode: "GC1", name: "Eins", encodedHints: "Uvag [Abg]", logCount: 7, personalNote: "alt" }),
    activeDbPath: "/db/a.db",
    refPoint: { lat: 50.1, lon: 8 },
    refPointIsCustom: true,
    copiedKey: null,
    lang: "de",
    onCopyText: noop,
    onClose: noop,
    onOpenListing: noop,
    onDeleteCache: noop,
    onSavePersonalNote: vi.fn(async () => true),
    ...patch,
  });
  const logs = Array.from({ length: 7 }, (_, i) => ({ logId: String(i), logType: i === 0 ? "Didn't find it" : "Found it", finder: `F${i}`, logDate: "2024-01-01T00:00:00", text: `Log ${i}`, encoded: false, logLat: null, logLon: null }));
  const hostile = '<script>window.__owned = 1</script><img src=x onerror="window.__owned = 2"><a href="javascript:alert(1)">Klick</a> &amp; Dose';

  function backend() {
    resetHost({
      get_cache_detail: () => ({ gcCode: "GC1", shortDescription: null, longDescription: hostile }),
      get_waypoints: () => [],
      get_cache_attributes: () => [],
      get_cache_logs: () => logs,
    });
  }

  it("shows descriptions as text only, expands logs, the hint with ROT13 and the custom-centre distance", async () => {
    backend();
    render(<DetailDrawer {...base()} />);
    await act(async () => undefined);
    const box = document.querySelector(".description-box")!;
    expect(box.querySelector("script, img, a")).toBeNull();
    expect(box.textContent).toContain("Klick & Dose");
    expect((window as unknown as { __owned?: number }).__owned).toBeUndefined();
    expect(document.querySelectorAll(".log-card")).toHaveLength(5);
    expect(document.querySelector(".log-type-pill")!.className).toContain("log-dnf");
    fireEvent.click(screen.getByText(t.showMoreLogs(7)));
    expect(document.querySelectorAll(".log-card")).toHaveLength(7);
    fireEvent.click(screen.getByText(t.hintShow));
    fireEvent.click(screen.getByText("ROT13"));
    expect(screen.getByText("Hint [Abg]")).toBeTruthy();
    expect(screen.getByText(`${t.detailDistance} (${t.detailDistanceFromCenter})`)).toBeTruthy();
  });

  it("drops answers for a cache no longer shown", async () => {
    const late = deferred<unknown>();
    resetHost({ get_cache_detail: (a) => (a?.gcCode === "GC1" ? late.promise : { gcCode: "GC2", longDescription: "Zwei" }), get_waypoints: () => [], get_cache_attributes: () => [], get_cache_logs: () => [] });
    const view = render(<DetailDrawer {...base()} />);
    view.rerender(<DetailDrawer {...base({ selectedCache: testCache({ gcCode: "GC2", name: "Zwei" }) })} />);
    await act(async () => late.resolve({ gcCode: "GC1", longDescription: "Eins alt" }));
    expect(document.querySelector(".description-box")!.textContent).toBe("Zwei");
    expect(host.calls.filter((c) => c === "get_cache_detail")).toHaveLength(2);
  });

  it.each([
    ["a stored note closes the editor", true, false],
    ["a failed save keeps the editor and the draft", false, true],
  ])("%s", async (_label, ok, open) => {
    backend();
    const onSavePersonalNote = vi.fn(async () => ok);
    render(<DetailDrawer {...base({ onSavePersonalNote })} />);
    fireEvent.click(document.querySelector(".personal-note-edit")!);
    const area = () => document.querySelector(".personal-note-textarea") as HTMLTextAreaElement | null;
    fireEvent.change(area()!, { target: { value: "  neu  " } });
    await act(async () => fireEvent.keyDown(area()!, { key: "Enter", ctrlKey: true }));
    expect(onSavePersonalNote).toHaveBeenCalledWith("GC1", "neu");
    expect(area() !== null).toBe(open);
    if (open) expect(area()!.value).toBe("  neu  ");
  });

  it.each([
    ["2024-03-05T10:00:00-07:00", "2024-03-05 10:00:00"],
    ["2024-03-05T10:00:00Z", "2024-03-05 10:00:00"],
    [null, ""],
  ])("found date %s reads %s", (text, expected) => {
    expect(foundDateText(text)).toBe(expected);
  });

  it.each([
    ["Didn't find it", "log-dnf"],
    ["Found it", "log-found"],
    ["Needs Maintenance", "log-warn"],
    ["Write note", "log-note"],
  ])("log type %s is %s", (type, tone) => {
    expect(logTone(type)).toBe(tone);
  });
});
