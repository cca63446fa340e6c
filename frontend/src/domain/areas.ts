// Point-in-area tests of the filter's map area, and the screen-grid clustering of the map.
import { haversineKm } from "./geo";
import type { LatLon } from "./coordinates";

export type MapArea =
  | { kind: "rect"; south: number; west: number; north: number; east: number }
  | { kind: "circle"; lat: number; lon: number; radiusKm: number }
  | { kind: "polygon"; points: LatLon[] };

/** Even-odd ray test along the longitude axis; fewer than three points contain nothing. */
export function pointInPolygon(lat: number, lon: number, points: LatLon[]): boolean {
  if (points.length < 3) return false;
  let inside = false;
  for (let i = 0, j = points.length - 1; i < points.length; j = i++) {
    const yi = points[i].lat;
    const xi = points[i].lon;
    const yj = points[j].lat;
    const xj = points[j].lon;
    if (yi > lat !== yj > lat && lon < ((xj - xi) * (lat - yi)) / (yj - yi + 1e-12) + xi) inside = !inside;
  }
  return inside;
}

function between(value: number, a: number, b: number): boolean {
  return value >= Math.min(a, b) && value <= Math.max(a, b);
}

export function isInMapArea(lat: number, lon: number, area: MapArea): boolean {
  if (!Number.isFinite(lat) || !Number.isFinite(lon)) return false;
  switch (area.kind) {
    case "rect":
      return between(lat, area.south, area.north) && between(lon, area.west, area.east);
    case "circle":
      return haversineKm(area.lat, area.lon, lat, lon) <= area.radiusKm;
    case "polygon":
      return pointInPolygon(lat, lon, area.points);
    default:
      return false;
  }
}

export interface GridCluster<T extends LatLon> {
  lat: number;
  lon: number;
  caches: T[];
}

/** Groups items by the screen cell they fall in; groups in order of first occurrence, centred on their mean. */
export function clusterByGrid<T extends LatLon>(
  items: T[],
  project: (lat: number, lon: number) => { x: number; y: number },
  cellSize = 56,
): Array<GridCluster<T>> {
  const groups = new Map<string, T[]>();
  for (const item of items) {
    if (!Number.isFinite(item.lat) || !Number.isFinite(item.lon)) continue;
    const { x, y } = project(item.lat, item.lon);
    const key = `${Math.floor(x / cellSize)},${Math.floor(y / cellSize)}`;
    const members = groups.get(key);
    if (members) members.push(item);
    else groups.set(key, [item]);
  }
  return [...groups.values()].map((members) => ({
    lat: members.reduce((s, m) => s + m.lat, 0) / members.length,
    lon: members.reduce((s, m) => s + m.lon, 0) / members.length,
    caches: members,
  }));
}
