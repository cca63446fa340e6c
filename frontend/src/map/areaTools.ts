// The finished shapes of the area tools and the figures of the measuring tool.
import type { MapArea } from "../domain/areas";
import type { LatLon } from "../domain/coordinates";
import { haversineKm, initialBearing } from "../domain/geo";

export type DrawMode = "none" | "rect" | "circle" | "polygon";

const MIN_RECT_DEGREES = 1e-4;
const MIN_CIRCLE_KM = 0.02;
export const MIN_CIRCLE_PREVIEW_M = 25;

/** The dragged rectangle as an area; a drag without extent (a single click) gives none. */
export function rectFromDrag(start: LatLon, end: LatLon): MapArea | null {
  const south = Math.min(start.lat, end.lat);
  const north = Math.max(start.lat, end.lat);
  const west = Math.min(start.lon, end.lon);
  const east = Math.max(start.lon, end.lon);
  if (north - south <= MIN_RECT_DEGREES && east - west <= MIN_RECT_DEGREES) return null;
  return { kind: "rect", south, west, north, east };
}

/** The dragged circle as an area; 20 m or less gives none. */
export function circleFromDrag(center: LatLon, edge: LatLon): MapArea | null {
  const radiusKm = haversineKm(center.lat, center.lon, edge.lat, edge.lon);
  if (!(radiusKm > MIN_CIRCLE_KM)) return null;
  return { kind: "circle", lat: center.lat, lon: center.lon, radiusKm };
}

/** The preview never shrinks below 25 m so that it stays visible. */
export function circlePreviewRadiusM(center: LatLon, edge: LatLon): number {
  return Math.max(MIN_CIRCLE_PREVIEW_M, haversineKm(center.lat, center.lon, edge.lat, edge.lon) * 1000);
}

export function polygonFromPoints(points: readonly LatLon[]): MapArea | null {
  return points.length >= 3 ? { kind: "polygon", points: points.map((p) => ({ lat: p.lat, lon: p.lon })) } : null;
}

export interface MeasureSegment {
  mid: LatLon;
  km: number;
  bearing: number;
}

export interface MeasureSummary {
  segments: MeasureSegment[];
  totalKm: number | null;
  directKm: number | null;
  directBearing: number | null;
}

export function measureSummary(points: readonly LatLon[]): MeasureSummary {
  const segments: MeasureSegment[] = [];
  for (let i = 1; i < points.length; i++) {
    const a = points[i - 1];
    const b = points[i];
    segments.push({
      mid: { lat: (a.lat + b.lat) / 2, lon: (a.lon + b.lon) / 2 },
      km: haversineKm(a.lat, a.lon, b.lat, b.lon),
      bearing: initialBearing(a.lat, a.lon, b.lat, b.lon),
    });
  }
  if (points.length < 2) return { segments, totalKm: null, directKm: null, directBearing: null };
  const first = points[0];
  const last = points[points.length - 1];
  return {
    segments,
    totalKm: segments.reduce((s, seg) => s + seg.km, 0),
    directKm: points.length >= 3 ? haversineKm(first.lat, first.lon, last.lat, last.lon) : null,
    directBearing: initialBearing(first.lat, first.lon, last.lat, last.lon),
  };
}

/** The state of the two map tools; drawing and measuring exclude each other. */
export interface ToolState {
  drawMode: DrawMode;
  polygonPoints: LatLon[];
  measuring: boolean;
  measurePoints: LatLon[];
}

export const IDLE_TOOLS: ToolState = { drawMode: "none", polygonPoints: [], measuring: false, measurePoints: [] };

export type ToolAction =
  | { type: "start-draw"; mode: Exclude<DrawMode, "none"> }
  | { type: "end-draw" }
  | { type: "polygon-point"; point: LatLon }
  | { type: "polygon-undo" }
  | { type: "toggle-measure" }
  | { type: "measure-point"; point: LatLon }
  | { type: "measure-undo" }
  | { type: "measure-clear" }
  | { type: "escape" };

export function toolReducer(state: ToolState, action: ToolAction): ToolState {
  switch (action.type) {
    case "start-draw":
      return { ...IDLE_TOOLS, drawMode: action.mode };
    case "end-draw":
      return { ...state, drawMode: "none", polygonPoints: [] };
    case "polygon-point":
      return state.drawMode === "polygon" ? { ...state, polygonPoints: [...state.polygonPoints, action.point] } : state;
    case "polygon-undo":
      return { ...state, polygonPoints: state.polygonPoints.slice(0, -1) };
    case "toggle-measure":
      return state.measuring ? IDLE_TOOLS : { ...IDLE_TOOLS, measuring: true };
    case "measure-point":
      return state.measuring ? { ...state, measurePoints: [...state.measurePoints, action.point] } : state;
    case "measure-undo":
      return { ...state, measurePoints: state.measurePoints.slice(0, -1) };
    case "measure-clear":
      return { ...state, measurePoints: [] };
    case "escape":
      return IDLE_TOOLS;
    default:
      return state;
  }
}

export const isBusy = (s: ToolState) => s.drawMode !== "none" || s.measuring;
