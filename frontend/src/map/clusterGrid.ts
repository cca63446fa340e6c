// Clusters over the projected caches: the cells of CLUSTER_CELL_PX screen
// pixels that the grid clustering of the whole list would give, found from
// pixels computed once per zoom and a table over the view's cells instead of
// a projection and a text key per cache.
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
  const degrees = projected.degrees;
  const total = projected.items.length;
  // First the members and their cells, with the cells' range: a view's cells are few, so a table over that
  // range finds a member's group where a map from cell keys took most of a clustered step's time.
  const members = scratch(total);
  let count = 0;
  let minX = Infinity;
  let maxX = -Infinity;
  let minY = Infinity;
  let maxY = -Infinity;
  for (let i = 0; i < total; i++) {
    const lat = degrees[2 * i];
    const lon = degrees[2 * i + 1];
    if (!(lat >= south && lat <= north && lon >= west && lon <= east)) continue;
    const cx = Math.floor((px[2 * i] - pixelOrigin.x + panePos.x) / cellSize);
    const cy = Math.floor((px[2 * i + 1] - pixelOrigin.y + panePos.y) / cellSize);
    members.index[count] = i;
    members.cx[count] = cx;
    members.cy[count] = cy;
    count++;
    if (cx < minX) minX = cx;
    if (cx > maxX) maxX = cx;
    if (cy < minY) minY = cy;
    if (cy > maxY) maxY = cy;
  }
  if (count === 0) return [];
  const columns = maxX - minX + 1;
  const cells = columns * (maxY - minY + 1);
  // A view far larger than any screen (only in odd calls) would make the table huge: a map then.
  const table = cells <= MAX_TABLE_CELLS ? new Int32Array(cells).fill(-1) : null;
  const byCell = table ? null : new Map<number, number>();
  // Then each member's group, the groups' sizes and sums in list order, and last their members in arrays of
  // the right length (growing an array per group member by member cost more than all the rest).
  const { group: groupOf } = members;
  const sizes: number[] = [];
  const lats: number[] = [];
  const lons: number[] = [];
  for (let m = 0; m < count; m++) {
    const i = members.index[m];
    const cell = table ? (members.cy[m] - minY) * columns + (members.cx[m] - minX) : cellKey(members.cx[m], members.cy[m]);
    let g = table ? table[cell] : (byCell!.get(cell) ?? -1);
    const lat = degrees[2 * i];
    const lon = degrees[2 * i + 1];
    if (g < 0) {
      g = sizes.length;
      if (table) table[cell] = g;
      else byCell!.set(cell, g);
      sizes.push(1);
      lats.push(0 + lat);
      lons.push(0 + lon);
    } else {
      sizes[g]++;
      lats[g] += lat;
      lons[g] += lon;
    }
    groupOf[m] = g;
  }
  const groups: Cluster[] = sizes.map((size, g) => ({ lat: lats[g] / size, lon: lons[g] / size, indexes: new Array<number>(size) }));
  const filled = new Int32Array(groups.length);
  for (let m = 0; m < count; m++) {
    const g = groupOf[m];
    groups[g].indexes[filled[g]++] = members.index[m];
  }
  return groups;
}

const MAX_TABLE_CELLS = 1 << 22;

// Kept between calls: a clustered step at 100,000 caches would otherwise make four such arrays each time.
let kept = scratchOf(0);
function scratch(length: number) {
  if (kept.index.length < length) kept = scratchOf(length);
  return kept;
}
function scratchOf(length: number) {
  return { index: new Int32Array(length), cx: new Int32Array(length), cy: new Int32Array(length), group: new Int32Array(length) };
}
