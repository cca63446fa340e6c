import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { deferred, host, resetHost } from "../../test/fakeHost";
import { testCache } from "../../domain/testCache";
import { TextsProvider } from "../../ui/context/TextsProvider";
import { uiTexts, type UiLanguage } from "../../i18n/uiTexts";
import { newDefaultFilter, type FilterState, type NameFilterGroup } from "../filterState";
import { FilterDialog, type FilterDialogProps, type SavedPreset } from "./FilterDialog";

vi.mock("../../host/adapter", async () => (await import("../../test/fakeHost")).fakeAdapter);

const t = uiTexts.de;
const caches = [
  testCache({ gcCode: "GC1", name: "Alte Dose", cacheType: "Traditional Cache" }),
  testCache({ gcCode: "GC2", name: "Brücke", cacheType: "Multi-cache" }),
  testCache({ gcCode: "GC3", name: "Kleine Dose", cacheType: "Traditional Cache", difficulty: 4 }),
];
const nameGroup = (term: string, id = "g1"): NameFilterGroup => ({ id, combinator: "and", rules: [{ id: `${id}r`, operator: "contains", term, combinator: "and" }] });
const withName = (term: string): FilterState => ({ ...newDefaultFilter(), nameRuleGroups: [nameGroup(term)] });

/** The dialog's props, whether it is mounted, and the language around it. */
type HostProps = FilterDialogProps & { open: boolean; lang: UiLanguage };

interface Harness {
  props: HostProps;
  setProps: (patch: Partial<HostProps>) => void;
}

function renderDialog(patch: Partial<HostProps> = {}) {
  const harness = {} as Harness;
  const base: HostProps = {
    open: true,
    caches,
    search: "",
    currentFilter: newDefaultFilter(),
    savedFilters: [],
    activePresetId: "",
    homeCoords: null,
    lang: "de",
    onApply: vi.fn(),
    onSavePreset: vi.fn(async () => null),
    onDeletePreset: vi.fn(async () => undefined),
    onClose: vi.fn(),
    ...patch,
  };
  function Host() {
    const [props, setAll] = useState(base);
    harness.props = props;
    harness.setProps = (p) => setAll((old) => ({ ...old, ...p }));
    const { open, lang, ...dialogProps } = props;
    return <TextsProvider lang={lang}>{open && <FilterDialog {...dialogProps} />}</TextsProvider>;
  }
  render(<Host />);
  return harness;
}

const preview = () => document.querySelector(".filter-preview-count")!.textContent;
const tab = (name: string) => fireEvent.click(screen.getByRole("tab", { name: new RegExp(name) }));
const typeInto = (el: Element, value: string) => fireEvent.change(el, { target: { value } });
const advance = (ms: number) => act(async () => void vi.advanceTimersByTime(ms));
const addDescriptionRule = (term: string) => {
  tab("Beschreibung");
  fireEvent.click(within(document.querySelector(".filter-adv-section")!).getAllByRole("button", { name: t.filterAdvAddRule })[0]);
  typeInto(document.querySelector(".desc-rule-term")!, term);
};

// The dialog renders the whole attribute catalogue; on a loaded machine a case can take several seconds.
vi.setConfig({ testTimeout: 20000 });

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("the preview", () => {
  it("counts with the quick-search text and the working filter", () => {
    renderDialog({ search: "dose" });
    expect(preview()).toBe(t.filterPreviewMatches(2, 3));
    fireEvent.change(document.getElementById("filter-dmin")!, { target: { value: "3.5" } });
    expect(preview()).toBe(t.filterPreviewMatches(1, 3));
  });

  it("asks 200 ms after the last keystroke, shows checking meanwhile, then the count", async () => {
    const sent: unknown[] = [];
    resetHost({ match_description_rules: (a) => (sent.push(a?.groups), ["GC2"]) });
    renderDialog();
    addDescriptionRule("bach");
    typeInto(document.querySelector(".desc-rule-term")!, "bachl");
    expect(preview()).toBe(t.filterAdvChecking);
    await advance(199);
    expect(sent).toEqual([]);
    await advance(1);
    expect(sent).toEqual([[{ combinator: "and", rules: [{ field: "long", operator: "contains", term: "bachl", combinator: "and" }] }]]);
    expect(preview()).toBe(t.filterPreviewMatches(1, 3));
  });

  it("does not ask again for changes that leave the effective rules alone", async () => {
    resetHost({ match_description_rules: () => ["GC2"] });
    renderDialog();
    addDescriptionRule("bach");
    await advance(200);
    typeInto(document.querySelector(".desc-rule-term")!, " bach ");
    await advance(500);
    expect(host.calls.filter((c) => c === "match_description_rules")).toHaveLength(1);
  });

  it("drops an answer that arrives after a newer change", async () => {
    const first = deferred<string[]>();
    const second = deferred<string[]>();
    const answers = [first.promise, second.promise];
    resetHost({ match_description_rules: () => answers.shift() });
    renderDialog();
    addDescriptionRule("aaa");
    await advance(200);
    typeInto(document.querySelector(".desc-rule-term")!, "bbb");
    await advance(200);
    await act(async () => second.resolve(["GC3"]));
    await act(async () => first.resolve(["GC1", "GC2"]));
    expect(preview()).toBe(t.filterPreviewMatches(1, 3));
  });

  it("closing cancels the pending request", async () => {
    resetHost({ match_description_rules: () => ["GC1"] });
    const h = renderDialog();
    addDescriptionRule("aaa");
    act(() => h.setProps({ open: false }));
    await advance(1000);
    expect(host.calls).not.toContain("match_description_rules");
  });

  it("a failed check keeps nothing and shows the back end's text in place of the count", async () => {
    resetHost({ match_log_filter: () => Promise.reject("Log-Filter fehlgeschlagen: kaputt") });
    renderDialog();
    tab("Logs");
    typeInto(document.querySelector(".filter-logs-tab .desc-rule-term")!, "tftc");
    await advance(200);
    expect(preview()).toBe("Log-Filter fehlgeschlagen: kaputt");
  });
});

describe("apply, reset and the working copy", () => {
  it("Apply drops blank rules, trims terms and keeps the badge as it was", () => {
    const h = renderDialog({ currentFilter: { ...withName("  "), userDataRules: [{ id: "u", field: "any", operator: "isEmpty", term: "x" }] } });
    expect((document.getElementById("filter-name") as HTMLInputElement).value).toBe("  ");
    fireEvent.click(screen.getByRole("button", { name: new RegExp(t.filterApply) }));
    const [applied, presetId] = vi.mocked(h.props.onApply).mock.calls[0];
    expect(applied.nameRuleGroups).toEqual([]);
    expect(applied.userDataRules).toEqual([{ id: "u", field: "any", operator: "isEmpty", term: "" }]);
    expect(presetId).toBeUndefined();
    expect(h.props.onClose).toHaveBeenCalled();
  });

  it.each([
    ["only blank rules", withName(" "), true],
    ["a real section", { ...newDefaultFilter(), foundStatus: "found" }, true],
    ["nothing", newDefaultFilter(), false],
  ])("reset with %s", (_label, filter, enabled) => {
    renderDialog({ currentFilter: filter });
    const reset = screen.getByRole("button", { name: new RegExp(t.filterResetShort) });
    expect((reset as HTMLButtonElement).disabled).toBe(!enabled);
    if (!enabled) return;
    fireEvent.click(reset);
    expect((reset as HTMLButtonElement).disabled).toBe(true);
  });

  it("restarts from the filter in force when the language changes, showing the month-day in the new form", () => {
    const h = renderDialog({ currentFilter: { ...newDefaultFilter(), foundMonthDay: "05-04" } });
    const field = () => document.getElementById("filter-found-month-day") as HTMLInputElement;
    expect(field().value).toBe("04.05.");
    typeInto(document.getElementById("filter-owner")!, "Anna");
    act(() => h.setProps({ lang: "en" }));
    expect(field().value).toBe("05-04");
    expect((document.getElementById("filter-owner") as HTMLInputElement).value).toBe("");
  });

  it("shows field errors for unreadable texts and can still be applied", () => {
    const h = renderDialog();
    typeInto(document.getElementById("filter-found-month-day")!, "31.02.");
    expect(screen.getByText(t.filterFoundMonthDayInvalid)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: new RegExp(t.filterDistanceCenterCustom) }));
    typeInto(document.getElementById("filter-dist-center")!, "irgendwo");
    expect(screen.getByText(t.filterDistanceCustomInvalid)).toBeTruthy();
    typeInto(document.getElementById("filter-dist-center")!, "N 50° 06.654 E 008° 40.926");
    expect(screen.queryByText(t.filterDistanceCustomInvalid)).toBeNull();
    typeInto(document.getElementById("filter-dist-center")!, "irgendwo");
    fireEvent.click(screen.getByRole("button", { name: "10 km" }));
    fireEvent.click(screen.getByRole("button", { name: new RegExp(t.filterApply) }));
    const [applied] = vi.mocked(h.props.onApply).mock.calls[0];
    expect(applied).toMatchObject({ foundMonthDay: "", distanceCenterMode: "custom", distanceCenterLat: null, maxDistanceKm: 10 });
  });

  it.each([
    ["pressed twice", null, ["10 km", "10 km"], null],
    ["pressed while 25 km is set", 25, ["10 km"], 10],
  ])("quick radius %s", (_label, start, presses, expected) => {
    const h = renderDialog({ currentFilter: { ...newDefaultFilter(), maxDistanceKm: start } });
    for (const p of presses) fireEvent.click(screen.getByRole("button", { name: p }));
    fireEvent.click(screen.getByRole("button", { name: new RegExp(t.filterApply) }));
    expect(vi.mocked(h.props.onApply).mock.calls[0][0].maxDistanceKm).toBe(expected);
  });

  it("tab badges count their own sections", () => {
    renderDialog({ currentFilter: { ...withName("x"), staleDays: 30, userDataRules: [{ id: "u", field: "any", operator: "isNotEmpty", term: "" }] } });
    const badge = (name: string) => screen.getByRole("tab", { name: new RegExp(name) }).querySelector(".tab-count")?.textContent ?? null;
    expect([badge(t.filterTabStandard), badge(t.filterTabUserData), badge(t.filterTabLogs), badge(t.filterTabAdvanced)]).toEqual(["1", "1", "1", null]);
  });

  it.each([
    ["Escape", () => fireEvent.keyDown(window, { key: "Escape" })],
    ["a press on the backdrop", () => fireEvent.mouseDown(document.querySelector(".modal-backdrop")!)],
  ])("%s closes without applying", (_label, act) => {
    const h = renderDialog();
    act();
    expect(h.props.onClose).toHaveBeenCalled();
    expect(h.props.onApply).not.toHaveBeenCalled();
  });
});

describe("presets", () => {
  const presets: SavedPreset[] = [
    { id: "p1", name: "Dosen", filter: withName("dose") },
    { id: "p2", name: "Brücken", filter: { nameQuery: "brücke" } },
  ];
  const select = () => document.querySelector(".filter-preset-select") as HTMLSelectElement;
  const startNaming = () => fireEvent.click(screen.getByRole("button", { name: new RegExp(t.filterSavePresetBtn) }));
  const nameInput = () => document.querySelector(".filter-preset-input") as HTMLInputElement;

  it("loading a preset replaces the working copy (an older layout too) and Apply hands its id over", () => {
    const h = renderDialog({ savedFilters: presets });
    typeInto(select(), "p2");
    expect((document.getElementById("filter-name") as HTMLInputElement).value).toBe("brücke");
    expect(preview()).toBe(t.filterPreviewMatches(1, 3));
    fireEvent.click(screen.getByRole("button", { name: new RegExp(t.filterApply) }));
    expect(vi.mocked(h.props.onApply).mock.calls[0][1]).toBe("p2");
  });

  it.each([
    ["the selected preset's name in other case overwrites it", "p1", " DOSEN ", "DOSEN", "p1"],
    ["another name makes a new preset", "p1", "Neu", "Neu", undefined],
    ["without a selection no id is sent", "", "Dosen", "Dosen", undefined],
  ])("saving: %s", async (_label, selected, typed, name, id) => {
    const onSavePreset = vi.fn(async (n: string) => ({ id: "p9", name: n, filter: {} }));
    const h = renderDialog({ savedFilters: presets, activePresetId: selected, onSavePreset });
    startNaming();
    expect(nameInput().value).toBe(selected ? "Dosen" : "");
    typeInto(nameInput(), typed);
    await act(async () => fireEvent.keyDown(nameInput(), { key: "Enter" }));
    expect(onSavePreset).toHaveBeenCalledWith(name, expect.objectContaining({ nameRuleGroups: expect.any(Array) }), id);
    expect(document.querySelector(".filter-preset-input")).toBeNull();
    expect(h.props.onApply).not.toHaveBeenCalled();
  });

  it("keys typed at once into the name field are kept, not selected and replaced", () => {
    vi.useFakeTimers();
    try {
      renderDialog({ savedFilters: presets });
      startNaming();
      const field = nameInput();
      expect(document.activeElement).toBe(field);
      typeInto(field, "O");
      field.setSelectionRange(1, 1);
      act(() => vi.advanceTimersByTime(50));
      expect([field.selectionStart, field.selectionEnd]).toEqual([1, 1]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("the save button waits for a name, and Escape in the field only leaves naming", () => {
    const h = renderDialog({ savedFilters: presets });
    startNaming();
    expect((screen.getByRole("button", { name: t.save }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(nameInput(), { key: "Escape" });
    expect(document.querySelector(".filter-preset-input")).toBeNull();
    expect(h.props.onClose).not.toHaveBeenCalled();
  });

  it("deleting asks the shell, clears the selection and keeps the working copy", async () => {
    const h = renderDialog({ savedFilters: presets });
    typeInto(select(), "p1");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: t.filterDeletePresetTitle })));
    expect(h.props.onDeletePreset).toHaveBeenCalledWith("p1", "Dosen");
    expect(select().value).toBe("");
    expect((document.getElementById("filter-name") as HTMLInputElement).value).toBe("dose");
  });

  it("a selection whose preset is gone shows no selection", () => {
    const h = renderDialog({ savedFilters: presets, activePresetId: "p1" });
    expect(select().value).toBe("p1");
    act(() => h.setProps({ savedFilters: presets.slice(1) }));
    expect(select().value).toBe("");
  });
});
