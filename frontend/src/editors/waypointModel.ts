// The waypoint form of the cache editor: its state on adding and editing, the
// request it saves and the projection from the cache or a sibling waypoint.
import { formatDdm, type LatLon } from "../domain/coordinates";
import { projectWaypoint } from "../domain/coordinateFormats";
import { decimalOf } from "./cacheEditModel";
import type { SaveWaypointRequest, StoredWaypoint } from "../domain/waypoints";

export const waypointTypes = ["Parking Area", "Virtual Stage", "Physical Stage", "Final Location", "Trailhead", "Reference Point", "Waypoint"] as const;

export interface WaypointForm {
  prefix: string;
  code: string;
  waypointType: string;
  name: string;
  coords: string;
  comment: string;
}

export function newWaypointForm(cache: LatLon): WaypointForm {
  return { prefix: "S1", code: "", waypointType: "Reference Point", name: "", coords: formatDdm(cache.lat, cache.lon), comment: "" };
}

export function editWaypointForm(w: StoredWaypoint): WaypointForm {
  return { prefix: w.prefix ?? "", code: w.code, waypointType: w.waypointType, name: w.name, coords: formatDdm(w.lat, w.lon), comment: w.comment ?? "" };
}

/** The code the back end derives when none is typed: prefix (or "WP") and the cache code without "GC". */
export function derivedCodeHint(prefix: string, cacheCode: string): string {
  return `${prefix || "WP"}${cacheCode.replace(/^gc/i, "")}`;
}

/** The stored URL travels along unchanged: the form has no field for it. */
export function saveWaypointRequest(form: WaypointForm, point: LatLon, cacheCode: string, original: StoredWaypoint | null): SaveWaypointRequest {
  return {
    originalCode: original?.code ?? null,
    code: form.code.trim(),
    parentGcCode: cacheCode,
    prefix: form.prefix.trim(),
    name: form.name.trim(),
    waypointType: form.waypointType,
    lat: point.lat,
    lon: point.lon,
    comment: form.comment.trim() || null,
    url: original?.url ?? null,
  };
}

export const PROJECT_FROM_CACHE = "__cache__";

export interface Projection {
  start: string;
  distance: string;
  unit: "m" | "km";
  bearing: string;
}

export const initialProjection: Projection = { start: PROJECT_FROM_CACHE, distance: "100", unit: "m", bearing: "0" };

/** The projected point as DDM text, or null when distance or bearing do not allow one. */
export function projectedCoords(p: Projection, cache: LatLon, waypoints: readonly StoredWaypoint[]): string | null {
  const start = waypoints.find((w) => w.code === p.start) ?? cache;
  const distance = decimalOf(p.distance);
  const bearing = decimalOf(p.bearing);
  if (distance === null || distance < 0 || bearing === null) return null;
  const to = projectWaypoint(start.lat, start.lon, p.unit === "km" ? distance * 1000 : distance, bearing);
  return formatDdm(to.lat, to.lon);
}
