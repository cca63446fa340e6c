// What a committed macro run's filter request does to the workspace: the
// filter in force, its preset, the quick search and the selection.
import { newDefaultFilter, type FilterState } from "../../filter/filterState";
import { normalizeFilter } from "../../filter/normalizeFilter";
import type { MacroFilterAction } from "../../domain/macroRecords";
import type { SavedFilter } from "../../domain/savedFilter";

export interface MacroFilterTarget {
  filter: FilterState;
  activePresetId: string;
  searchText: string;
  checkedCodes: string[];
}

const cleanCodes = (codes: unknown[]): string[] =>
  codes.map((c) => String(c).trim().toUpperCase()).filter((c) => c !== "");

export function applyMacroFilterAction(
  action: MacroFilterAction,
  current: MacroFilterTarget,
  savedFilters: readonly SavedFilter[],
): MacroFilterTarget {
  let next = { ...current };
  const codes = Array.isArray(action.filterGcCodes) ? cleanCodes(action.filterGcCodes) : null;
  if (action.clearFilter === true) {
    next = { ...next, filter: newDefaultFilter(), activePresetId: "", searchText: "" };
  } else if (typeof action.presetId === "string") {
    const preset = savedFilters.find((p) => p.id === action.presetId);
    if (preset) next = { ...next, filter: normalizeFilter(preset.filter), activePresetId: preset.id };
  } else if (action.customFilter !== undefined && action.customFilter !== null) {
    const filter = normalizeFilter(action.customFilter);
    if (codes) filter.gcCodes = codes;
    next = { ...next, filter, activePresetId: "" };
  } else if (codes) {
    next = { ...next, filter: { ...newDefaultFilter(), gcCodes: codes }, activePresetId: "" };
  }
  if (typeof action.searchText === "string") next.searchText = action.searchText;
  if (Array.isArray(action.selectionCodes)) next.checkedCodes = [...action.selectionCodes];
  return next;
}
