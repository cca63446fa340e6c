import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { newDefaultFilter, type FilterState } from "../../filter/filterState";
import type { CacheRecord } from "../../domain/cacheRecord";

import type { TableViewOrder } from "../../workspace/viewState";

/** What the cache table reports about its columns and sort; read by the exports. */
export type { TableViewOrder };

export interface MapFocus {
  code: string | null;
  nonce: number;
}

/**
 * The selection, search and filter of the cache workspace, and the view
 * memories that belong to one collection. `resetForCollection` puts them all
 * back when another collection becomes active.
 */
export function useWorkspaceState(caches: CacheRecord[]) {
  const [searchText, setSearchText] = useState("");
  const [filter, setFilter] = useState<FilterState>(newDefaultFilter);
  const [activePresetId, setActivePresetId] = useState("");
  const [selectedCode, setSelectedCode] = useState<string | null>(null);
  const [checkedCodes, setCheckedCodes] = useState<string[]>([]);
  const [focus, setFocus] = useState<MapFocus>({ code: null, nonce: 0 });
  const [scrollToCode, setScrollToCode] = useState<string | null>(null);
  const [tourCodes, setTourCodes] = useState<string[]>([]);
  const mapViewStateRef = useRef<unknown>(null);
  const tableViewStateRef = useRef<unknown>(null);
  const tableViewOrderRef = useRef<TableViewOrder>({ columnIds: [], sortField: "gcCode", sortDir: "asc" });

  // A code that left the list leaves the multi-selection; an untouched selection keeps its identity.
  useEffect(() => {
    setCheckedCodes((codes) => {
      if (codes.length === 0) return codes;
      const present = new Set(caches.map((c) => c.gcCode));
      return codes.every((c) => present.has(c)) ? codes : codes.filter((c) => present.has(c));
    });
  }, [caches]);

  const resetForCollection = useCallback(() => {
    setSelectedCode(null);
    setCheckedCodes([]);
    setTourCodes([]);
    setFocus((f) => ({ code: null, nonce: f.nonce }));
    setScrollToCode(null);
    mapViewStateRef.current = null;
    tableViewStateRef.current = null;
    setFilter(newDefaultFilter());
    setActivePresetId("");
    setSearchText("");
  }, []);

  return {
    searchText,
    setSearchText,
    filter,
    setFilter,
    activePresetId,
    setActivePresetId,
    selectedCode,
    setSelectedCode,
    checkedCodes,
    setCheckedCodes,
    focus,
    setFocus,
    scrollToCode,
    setScrollToCode,
    tourCodes,
    setTourCodes,
    mapViewStateRef,
    tableViewStateRef,
    tableViewOrderRef,
    resetForCollection,
  };
}

/**
 * Calls `onChange` whenever the active path differs from the one before, the first named path included.
 * It runs before the new collection's first frame is painted, so no frame shows the old collection's
 * selection or filter over the new list, and a click on the new list is never undone by the reset.
 */
export function useOnActivePathChange(activePath: string | null, onChange: () => void) {
  const previous = useRef<string | null>(null);
  useLayoutEffect(() => {
    if (previous.current === activePath) return;
    previous.current = activePath;
    onChange();
  }, [activePath, onChange]);
}
