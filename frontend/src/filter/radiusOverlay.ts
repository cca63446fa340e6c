// The distance filter as the map draws it: its centre, its bounds and their caption.
import { formatDistance } from "../domain/numbers";
import type { RadiusOverlay } from "../map/types";
import { distanceCenter, isDistanceFilterActive } from "./compareFilters";
import type { FilterState, HomePoint } from "./filterState";

/** Null without an active distance filter or without a centre to draw it around. */
export function radiusOverlayOf(filter: FilterState, home: HomePoint | null, lang: string): RadiusOverlay | null {
  if (!isDistanceFilterActive(filter)) return null;
  const centre = distanceCenter(filter, home);
  if (!centre) return null;
  const minKm = filter.minDistanceKm;
  const maxKm = filter.maxDistanceKm;
  const label =
    minKm !== null && maxKm !== null
      ? `${formatDistance(minKm, lang)} – ${formatDistance(maxKm, lang)}`
      : maxKm !== null
        ? `≤ ${formatDistance(maxKm, lang)}`
        : `≥ ${formatDistance(minKm as number, lang)}`;
  return { lat: centre.lat, lon: centre.lon, minKm, maxKm, isCustom: filter.distanceCenterMode === "custom", label };
}
