import { useDeferredValue, useMemo } from "react";
import { applyFilter } from "../../filter/applyFilter";
import { countActiveFilters, distanceCenter, isDistanceFilterActive } from "../../filter/compareFilters";
import type { FilterState, HomePoint } from "../../filter/filterState";
import { matchGroupKeys } from "../../filter/ruleGroups";
import type { CacheRecord } from "../../domain/cacheRecord";
import { prewarmSearchText } from "../../filter/searchText";
import { useIdleWarmUp } from "../../ui/useIdleWarmUp";
import { useMatchSetState } from "../data/useMatchSet";

interface Options {
  caches: CacheRecord[];
  searchText: string;
  filter: FilterState;
  homeCoords: HomePoint | null;
  activePath: string | null;
  onMatchFailure: (text: string) => void;
}

/**
 * The filter in force applied to the list, and what the views derive from it.
 * The list filter runs on a deferred copy of the search text, so typing never
 * waits for the filter of a large list.
 */
export function useFilteredCaches({ caches, searchText, filter, homeCoords, activePath, onMatchFailure }: Options) {
  const deferredSearch = useDeferredValue(searchText);
  // The search texts of a large list are built while the user looks at it, not on the first keystroke.
  useIdleWarmUp(caches, prewarmSearchText);
  const keys = useMemo(() => matchGroupKeys(filter), [filter]);
  const description = useMatchSetState("match_description_rules", keys.description, activePath, caches, onMatchFailure);
  const log = useMatchSetState("match_log_filter", keys.log, activePath, caches, onMatchFailure);
  const descriptionMatches = description.matches;
  const logMatches = log.matches;
  const filteredCaches = useMemo(() => {
    // The measure lets the table's speed flow tell the filter pass from the rendering.
    const started = performance.now();
    const kept = applyFilter(caches, deferredSearch, filter, descriptionMatches, homeCoords, logMatches);
    performance.measure?.("cache-filter", { start: started, end: performance.now() });
    return kept;
  }, [caches, deferredSearch, filter, descriptionMatches, homeCoords, logMatches]);
  const activeFilterCount = useMemo(() => countActiveFilters(filter), [filter]);
  const centre = useMemo(() => (isDistanceFilterActive(filter) ? distanceCenter(filter, homeCoords) : null), [filter, homeCoords]);
  const flaggedCount = useMemo(() => caches.reduce((n, c) => n + (c.userFlag ? 1 : 0), 0), [caches]);
  return {
    filteredCaches,
    activeFilterCount,
    isFiltered: searchText.trim() !== "" || activeFilterCount > 0,
    /** Distances in the table are measured from here: the distance filter's centre, else home. */
    refPoint: centre ?? homeCoords,
    refPointIsCustom: centre !== null && filter.distanceCenterMode === "custom",
    flaggedCount,
    userFlagFilterActive: filter.userFlag === "flagged",
    /** A match request of the filter in force still runs: the list may still follow the previous rules. */
    matchPending: description.pending || log.pending,
  };
}
