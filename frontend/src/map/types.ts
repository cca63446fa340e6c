// What the map view exchanges with its hosts (the main window and the detached window).
import type { MapArea } from "../domain/areas";
import type { BaseLayerId } from "./tiles";

export interface MapViewState {
  dbPath: string;
  center: [number, number];
  zoom: number;
  baseLayer: BaseLayerId;
  clusteringEnabled: boolean;
  showProximity: boolean;
}

export interface RadiusOverlay {
  lat: number;
  lon: number;
  minKm: number | null;
  maxKm: number | null;
  isCustom: boolean;
  label: string;
}

export interface MapWaypoint {
  code: string;
  name: string;
  prefix: string;
  waypointType: string;
  lat: number;
  lon: number;
}

export type { MapArea };

export interface PointLatLon {
  lat: number;
  lon: number;
}
