// Clusters over the projected caches: the cells of CLUSTER_CELL_PX screen
// pixels that the grid clustering of the whole list would give, found by
// integer cell keys over pixels computed once per zoom instead of a
// projection and a text key per cache.
import type L from "leaflet";
import { cellKey, type Located, type ProjectedCaches } from "./projectedCaches";

export interface Cluster {
  lat: number;
  lon: number;
  /** The members' places in `projected.items`, in list order. */
  indexes: number[];
}

/**
 * The caches inside `bounds`, grouped by the screen cell they fall in, groups in
 * order of first occurrence and centred on their members' mean (summed in list
 * order, as the members would be). `pixelOrigin` and `panePos` turn world
 * pixels into container points as the map does.
 */
export function clusterOnScreen<T extends Located>(
  projected: ProjectedCaches<T>,
  zoom: number,
  bounds: L.LatLngBounds,
  pixelOrigin: L.Point,
  panePos: L.Point,
  cellSize: number,
): Cluster[] {
  const south = bounds.getSouth();
  const north = bounds.getNorth();
  const west = bounds.getWest();
  const east = bounds.getEast();
  const px = projected.pixelsAt(zoom);
  const items = projected.items;
  const byCell = new Map<number, Cluster>();
  const groups: Cluster[] = [];
  for (let i = 0; i < items.length; i++) {
    const { lat, lon } = items[i];
    if (!(lat >= south && lat <= north && lon >= west && lon <= east)) continue;
    const x = px[2 * i] - pixelOrigin.x + panePos.x;
    const y = px[2 * i + 1] - pixelOrigin.y + panePos.y;
    const key = cellKey(Math.floor(x / cellSize), Math.floor(y / cellSize));
    const group = byCell.get(key);
    if (group) {
      group.indexes.push(i);
      // Sums for now; divided once all are in.
      group.lat += lat;
      group.lon += lon;
    } else {
      const fresh = { lat: 0 + lat, lon: 0 + lon, indexes: [i] };
      byCell.set(key, fresh);
      groups.push(fresh);
    }
  }
  for (const g of groups) {
    g.lat /= g.indexes.length;
    g.lon /= g.indexes.length;
  }
  return groups;
}
