// The two events between the main window and the detached map window, and the
// checks every arriving payload passes before it is acted on: events from the
// wrong window are ignored, and an action must be well formed to do anything.
import type { DbStatus } from "../domain/dbStatus";
import type { MapArea } from "../domain/areas";
import type { ThemeSetting } from "../domain/appSettings";
import { isBaseLayerId } from "./tiles";
import type { MapViewState, PointLatLon, RadiusOverlay } from "./types";

export const MAIN_WINDOW = "main";
export const DETACHED_MAP_WINDOW = "detached-map";
export const SYNC_EVENT = "detached-map-sync";
export const ACTION_EVENT = "detached-map-action";
export const CLOSED_EVENT = "detached-map-closed";
export const READY_REPEAT_MS = 250;

export interface DetachedMapSync {
  dbStatus: DbStatus;
  dataRevision: number;
  totalCacheCount: number;
  isFiltered: boolean;
  filteredCodes: string[] | null;
  activeFilterCount: number;
  selectedCode: string | null;
  focusCode: string | null;
  focusNonce: number;
  homeCoords: PointLatLon | null;
  refPoint: PointLatLon | null;
  radiusOverlay: RadiusOverlay | null;
  mapArea: MapArea | null;
  persistedState: MapViewState | null;
  language: "de" | "en";
  theme: ThemeSetting;
}

export type DetachedMapAction =
  | { type: "ready" }
  | { type: "select-code"; code: string | null }
  | { type: "clear-focus" }
  | { type: "show-in-table"; code: string }
  | { type: "edit-cache"; code: string; tab: string }
  | { type: "open-listing"; url: string }
  | { type: "open-filter" }
  | { type: "set-map-area"; area: MapArea | null }
  | { type: "reset-filters" }
  | { type: "create-db" }
  | { type: "open-db" }
  | { type: "import-gpx" }
  | { type: "persist-state"; state: MapViewState }
  | { type: "dock-map"; state: MapViewState | null };

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
const isLatLon = (v: unknown): v is PointLatLon => isObject(v) && finite(v.lat) && finite(v.lon);

/** A map area of finite numbers: a circle of positive radius, a polygon of three or more points. */
export function parseMapArea(v: unknown): MapArea | null {
  if (!isObject(v)) return null;
  if (v.kind === "rect" && finite(v.south) && finite(v.west) && finite(v.north) && finite(v.east))
    return { kind: "rect", south: v.south, west: v.west, north: v.north, east: v.east };
  if (v.kind === "circle" && finite(v.lat) && finite(v.lon) && finite(v.radiusKm) && v.radiusKm > 0)
    return { kind: "circle", lat: v.lat, lon: v.lon, radiusKm: v.radiusKm };
  if (v.kind === "polygon" && Array.isArray(v.points) && v.points.length >= 3 && v.points.every(isLatLon))
    return { kind: "polygon", points: v.points.map((p) => ({ lat: p.lat, lon: p.lon })) };
  return null;
}

export function parseMapViewState(v: unknown): MapViewState | null {
  if (!isObject(v) || typeof v.dbPath !== "string" || !Array.isArray(v.center) || v.center.length !== 2) return null;
  const [lat, lon] = v.center as unknown[];
  if (!finite(lat) || !finite(lon) || !finite(v.zoom) || !isBaseLayerId(v.baseLayer)) return null;
  if (typeof v.clusteringEnabled !== "boolean" || typeof v.showProximity !== "boolean") return null;
  return { dbPath: v.dbPath, center: [lat, lon], zoom: v.zoom, baseLayer: v.baseLayer, clusteringEnabled: v.clusteringEnabled, showProximity: v.showProximity };
}

function isWebAddress(v: unknown): v is string {
  if (typeof v !== "string") return false;
  try {
    const p = new URL(v).protocol;
    return p === "http:" || p === "https:";
  } catch {
    return false;
  }
}

const SIMPLE = new Set(["ready", "clear-focus", "open-filter", "reset-filters", "create-db", "open-db", "import-gpx"]);

/** The action a payload describes, or null when it is not one the main window knows in a well-formed shape. */
export function parseDetachedMapAction(v: unknown): DetachedMapAction | null {
  if (!isObject(v) || typeof v.type !== "string") return null;
  const type = v.type;
  if (SIMPLE.has(type)) return { type } as DetachedMapAction;
  switch (type) {
    case "select-code":
      return v.code === null || typeof v.code === "string" ? { type, code: v.code } : null;
    case "show-in-table":
      return typeof v.code === "string" ? { type, code: v.code } : null;
    case "edit-cache":
      return typeof v.code === "string" && typeof v.tab === "string" ? { type, code: v.code, tab: v.tab } : null;
    case "open-listing":
      return isWebAddress(v.url) ? { type, url: v.url } : null;
    case "set-map-area": {
      if (v.area === null) return { type, area: null };
      const area = parseMapArea(v.area);
      return area ? { type, area } : null;
    }
    case "persist-state": {
      const state = parseMapViewState(v.state);
      return state ? { type, state } : null;
    }
    case "dock-map": {
      if (v.state === null || v.state === undefined) return { type, state: null };
      const state = parseMapViewState(v.state);
      return state ? { type, state } : null;
    }
    default:
      return null;
  }
}
