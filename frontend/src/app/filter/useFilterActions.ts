import { useCallback } from "react";
import { invoke } from "../../host/adapter";
import { newDefaultFilter, type FilterState } from "../../filter/filterState";
import { normalizeFilter } from "../../filter/normalizeFilter";
import type { UiTextTable } from "../../i18n/uiTexts";
import type { CacheRecord } from "../../domain/cacheRecord";
import { errorText } from "../../host/errorText";

import type { ToastKind } from "../../ui/toast/useToast";
import { presetStillMatching, radiusFilterFrom, toggledUserFlagFilter } from "./filterOperations";
import type { SavedFilter } from "../../domain/savedFilter";

interface Options {
  t: UiTextTable;
  savedFilters: SavedFilter[];
  setSavedFilters: (list: SavedFilter[]) => void;
  setFilter: (f: FilterState | ((f: FilterState) => FilterState)) => void;
  setActivePresetId: (id: string | ((id: string) => string)) => void;
  setSearchText: (text: string) => void;
  showToast: (kind: ToastKind, text: string) => void;
  openFilterDialog: () => void;
}

const asList = (answer: unknown): SavedFilter[] => (Array.isArray(answer) ? (answer as SavedFilter[]) : []);

/** The shell's operations on the filter in force and on the saved presets. */
export function useFilterActions(o: Options) {
  const { t, savedFilters, setSavedFilters, setFilter, setActivePresetId, setSearchText, showToast, openFilterDialog } = o;

  const clearFilter = useCallback(() => {
    setFilter(newDefaultFilter());
    setActivePresetId("");
  }, [setFilter, setActivePresetId]);

  const resetFilters = useCallback(() => {
    setSearchText("");
    clearFilter();
  }, [setSearchText, clearFilter]);

  const selectFilterPreset = useCallback(
    (id: string) => {
      if (id === "") return clearFilter();
      const preset = savedFilters.find((p) => p.id === id);
      if (!preset) return;
      setFilter(normalizeFilter(preset.filter));
      setActivePresetId(preset.id);
    },
    [savedFilters, clearFilter, setFilter, setActivePresetId],
  );

  const applyFilterFromDialog = useCallback(
    (filter: FilterState, presetId?: string) => {
      setFilter(filter);
      setActivePresetId(presetStillMatching(filter, presetId, savedFilters));
    },
    [savedFilters, setFilter, setActivePresetId],
  );

  const saveFilterPreset = useCallback(
    async (name: string, filter: FilterState, id?: string): Promise<SavedFilter | null> => {
      try {
        const list = asList(await invoke("save_filter_preset", { preset: { id: id ?? `flt_${Date.now()}`, name, filter } }));
        setSavedFilters(list);
        showToast("success", t.filterPresetSaved(name));
        const lower = name.toLowerCase();
        return list.find((p) => p.name.toLowerCase() === lower) ?? null;
      } catch (e) {
        showToast("error", errorText(e));
        return null;
      }
    },
    [setSavedFilters, showToast, t],
  );

  const deleteFilterPreset = useCallback(
    async (id: string, name: string): Promise<void> => {
      try {
        const list = asList(await invoke("delete_filter_preset", { id }));
        setSavedFilters(list);
        setActivePresetId((active) => (active === id ? "" : active));
        showToast("success", t.filterPresetDeleted(name));
      } catch (e) {
        showToast("error", errorText(e));
      }
    },
    [setSavedFilters, setActivePresetId, showToast, t],
  );

  const toggleUserFlagFilter = useCallback(() => {
    setFilter(toggledUserFlagFilter);
    setActivePresetId("");
  }, [setFilter, setActivePresetId]);

  const radiusFilterFromCache = useCallback(
    (row: CacheRecord) => {
      setFilter((f) => radiusFilterFrom(f, row));
      setActivePresetId("");
      openFilterDialog();
    },
    [setFilter, setActivePresetId, openFilterDialog],
  );

  const setMapArea = useCallback(
    (mapArea: FilterState["mapArea"]) => {
      setFilter((f) => ({ ...f, mapArea }));
      setActivePresetId("");
    },
    [setFilter, setActivePresetId],
  );

  return {
    resetFilters,
    selectFilterPreset,
    applyFilterFromDialog,
    saveFilterPreset,
    deleteFilterPreset,
    toggleUserFlagFilter,
    radiusFilterFromCache,
    setMapArea,
  };
}
