// What the shell hands the macros tab: its inputs from the workspace, the
// reload after an import of macro files, and the two callbacks of a run.
import { useCallback, useMemo, useRef, useState } from "react";
import type { FilterState } from "../../filter/filterState";
import type { MacroFilterAction } from "../../domain/macroRecords";
import type { CacheRecord } from "../../domain/cacheRecord";
import { gcCodesOf } from "../data/gcCodes";

import { applyMacroFilterAction, type MacroFilterTarget } from "../filter/applyMacroFilterAction";
import type { SavedFilter } from "../../domain/savedFilter";

interface Options {
  filteredCaches: readonly CacheRecord[];
  workspace: MacroFilterTarget & {
    setFilter: (f: FilterState) => void;
    setActivePresetId: (id: string) => void;
    setSearchText: (text: string) => void;
    setCheckedCodes: (codes: string[]) => void;
  };
  savedFilters: readonly SavedFilter[];
  showMacrosTab: () => void;
}

export function useMacroPane({ filteredCaches, workspace, savedFilters, showMacrosTab }: Options) {
  const [reloadToken, setReloadToken] = useState(0);
  const [selectMacroName, setSelectMacroName] = useState<string | null>(null);
  const latest = useRef({ workspace, savedFilters });
  latest.current = { workspace, savedFilters };

  // In the order of the loaded list, not of the table's sort.
  const filteredGcCodes = useMemo(() => gcCodesOf(filteredCaches), [filteredCaches]);

  const onMacroImported = useCallback(
    (name: string) => {
      setSelectMacroName(name);
      setReloadToken((n) => n + 1);
      showMacrosTab();
    },
    [showMacrosTab],
  );

  const onSelectMacroConsumed = useCallback(() => setSelectMacroName(null), []);

  const onApplyMacroFilter = useCallback((action: MacroFilterAction) => {
    const { workspace: w, savedFilters: presets } = latest.current;
    const next = applyMacroFilterAction(action, w, presets);
    if (next.filter !== w.filter) w.setFilter(next.filter);
    if (next.activePresetId !== w.activePresetId) w.setActivePresetId(next.activePresetId);
    if (next.searchText !== w.searchText) w.setSearchText(next.searchText);
    if (next.checkedCodes !== w.checkedCodes) w.setCheckedCodes(next.checkedCodes);
  }, []);

  return { reloadToken, selectMacroName, filteredGcCodes, onMacroImported, onSelectMacroConsumed, onApplyMacroFilter };
}
