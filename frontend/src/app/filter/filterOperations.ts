// The shell's changes of the filter in force that decide something: which
// preset stays marked, the quick flag toggle and the radius filter of a row.
import { filtersEqual } from "../../filter/compareFilters";
import type { FilterState } from "../../filter/filterState";
import { normalizeFilter } from "../../filter/normalizeFilter";
import type { CacheRecord } from "../../domain/cacheRecord";
import type { SavedFilter } from "../../domain/savedFilter";

/** The preset that stays marked after applying `filter`: only one that exists and still equals it. */
export function presetStillMatching(filter: FilterState, presetId: string | undefined, presets: SavedFilter[]): string {
  if (!presetId) return "";
  const preset = presets.find((p) => p.id === presetId);
  return preset && filtersEqual(filter, normalizeFilter(preset.filter)) ? preset.id : "";
}

export function toggledUserFlagFilter(filter: FilterState): FilterState {
  return { ...filter, userFlag: filter.userFlag === "flagged" ? "all" : "flagged" };
}

export const DEFAULT_RADIUS_KM = 10;

/** Distances measured from the row, labelled with its code and name; an existing maximum is kept. */
export function radiusFilterFrom(filter: FilterState, row: Pick<CacheRecord, "gcCode" | "name" | "lat" | "lon">): FilterState {
  return {
    ...filter,
    distanceCenterMode: "custom",
    distanceCenterLat: row.lat,
    distanceCenterLon: row.lon,
    distanceCenterLabel: `${row.gcCode} – ${row.name}`,
    maxDistanceKm: filter.maxDistanceKm ?? DEFAULT_RADIUS_KM,
  };
}
