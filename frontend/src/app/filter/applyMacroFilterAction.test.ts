import { describe, expect, it } from "vitest";
import { newDefaultFilter } from "../../filter/filterState";
import { normalizeFilter } from "../../filter/normalizeFilter";
import type { MacroFilterAction } from "../../domain/macroRecords";
import { applyMacroFilterAction, type MacroFilterTarget } from "./applyMacroFilterAction";

const presets = [{ id: "flt_1", name: "Tradis", filter: { types: ["Traditional"], foundStatus: "notFound" } }];
const before = (): MacroFilterTarget => ({
  filter: { ...newDefaultFilter(), foundStatus: "notFound", gcCodes: ["GC1"] },
  activePresetId: "flt_old",
  searchText: "alt",
  checkedCodes: ["GC9"],
});

describe("applyMacroFilterAction", () => {
  it.each<[string, MacroFilterAction, Partial<MacroFilterTarget>]>([
    ["clear resets filter, preset and search", { clearFilter: true }, { filter: newDefaultFilter(), activePresetId: "", searchText: "" }],
    ["clear wins over a preset", { clearFilter: true, presetId: "flt_1" }, { filter: newDefaultFilter(), activePresetId: "", searchText: "" }],
    ["a known preset", { presetId: "flt_1", clearFilter: false }, { filter: normalizeFilter(presets[0].filter), activePresetId: "flt_1" }],
    ["an unknown preset changes nothing", { presetId: "flt_x" }, {}],
    [
      "a custom filter read leniently, codes cleaned",
      { customFilter: { foundStatus: "notFound", noSuchKey: 1 }, filterGcCodes: [" gc12ab ", "", "Gc3"] },
      { filter: { ...newDefaultFilter(), foundStatus: "notFound", gcCodes: ["GC12AB", "GC3"] }, activePresetId: "" },
    ],
    [
      "a custom filter keeps its own codes without a code list",
      { customFilter: { gcCodes: ["GC7"] } },
      { filter: { ...newDefaultFilter(), gcCodes: ["GC7"] }, activePresetId: "" },
    ],
    [
      "codes alone go on the default filter",
      { filterGcCodes: ["gc5 ", "  "] },
      { filter: { ...newDefaultFilter(), gcCodes: ["GC5"] }, activePresetId: "" },
    ],
    ["search text after any filter step", { clearFilter: true, searchText: "Brücke" }, { filter: newDefaultFilter(), activePresetId: "", searchText: "Brücke" }],
    ["selection replaced as given", { selectionCodes: ["gc1", "GC2"] }, { checkedCodes: ["gc1", "GC2"] }],
    ["an empty selection clears it", { selectionCodes: [] }, { checkedCodes: [] }],
    ["nothing asked, nothing changes", {}, {}],
  ])("%s", (_name, action, changed) => {
    expect(applyMacroFilterAction(action, before(), presets)).toEqual({ ...before(), ...changed });
  });
});
