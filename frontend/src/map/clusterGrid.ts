// Clusters over the projected caches: the cells of CLUSTER_CELL_PX screen
// pixels that the grid clustering of the whole list would give, found by
// integer cell keys over pixels computed once per zoom instead of a
// projection and a text key per cache.
import type L from "leaflet";
import { cellKey, type Located, type ProjectedCaches } from "./projectedCaches";

export interface Cluster<T> {
  lat: number;
  lon: number;
  caches: T[];
  /** The members' places in `projected.items`. */
  indexes: number[];
}

/**
 * The caches inside `bounds`, grouped by the screen cell they fall in, groups in
 * order of first occurrence and centred on their members' mean. `pixelOrigin`
 * and `panePos` turn world pixels into container points as the map does.
 */
export function clusterOnScreen<T extends Located>(
  projected: ProjectedCaches<T>,
  zoom: number,
  bounds: L.LatLngBounds,
  pixelOrigin: L.Point,
  panePos: L.Point,
  cellSize: number,
): Array<Cluster<T>> {
  const south = bounds.getSouth();
  const north = bounds.getNorth();
  const west = bounds.getWest();
  const east = bounds.getEast();
  const px = projected.pixelsAt(zoom);
  const items = projected.items;
  const byCell = new Map<number, number[]>();
  const groups: number[][] = [];
  for (let i = 0; i < items.length; i++) {
    const { lat, lon } = items[i];
    if (!(lat >= south && lat <= north && lon >= west && lon <= east)) continue;
    const x = px[2 * i] - pixelOrigin.x + panePos.x;
    const y = px[2 * i + 1] - pixelOrigin.y + panePos.y;
    const key = cellKey(Math.floor(x / cellSize), Math.floor(y / cellSize));
    const members = byCell.get(key);
    if (members) members.push(i);
    else {
      const fresh = [i];
      byCell.set(key, fresh);
      groups.push(fresh);
    }
  }
  return groups.map((indexes) => {
    const caches = indexes.map((i) => items[i]);
    return {
      lat: caches.reduce((s, m) => s + m.lat, 0) / caches.length,
      lon: caches.reduce((s, m) => s + m.lon, 0) / caches.length,
      caches,
      indexes,
    };
  });
}
