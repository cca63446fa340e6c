// The four base layers of every map of the interface. Their hosts are exactly
// the image sources the program's Content-Security-Policy allows.

export type BaseLayerId = "osm" | "topo" | "sat" | "cycle";

export interface BaseLayer {
  id: BaseLayerId;
  /** Tile address; "{s}" picks a sub-domain. */
  template: string;
  /** The path part alone, as a local test tile server serves it. */
  path: string;
  subdomains: string;
  maxZoom: number;
  attribution: string;
}

const OSM_LINK = '<a href="https://www.openstreetmap.org/copyright" target="_blank" rel="noreferrer">OpenStreetMap</a>';

function layer(id: BaseLayerId, origin: string, path: string, maxZoom: number, attribution: string): BaseLayer {
  return { id, template: origin + path, path, subdomains: "abc", maxZoom, attribution };
}

export const BASE_LAYERS: readonly BaseLayer[] = [
  layer("osm", "https://tile.openstreetmap.org", "/{z}/{x}/{y}.png", 19, `&copy; ${OSM_LINK} contributors`),
  layer("topo", "https://{s}.tile.opentopomap.org", "/{z}/{x}/{y}.png", 17, `&copy; ${OSM_LINK}, SRTM | &copy; OpenTopoMap`),
  layer(
    "sat",
    "https://server.arcgisonline.com",
    "/ArcGIS/rest/services/World_Imagery/MapServer/tile/{z}/{y}/{x}",
    19,
    "Tiles &copy; Esri — Source: Esri, Maxar, Earthstar Geographics",
  ),
  layer("cycle", "https://{s}.tile-cyclosm.openstreetmap.fr", "/cyclosm/{z}/{x}/{y}.png", 19, `&copy; ${OSM_LINK} | &copy; CyclOSM`),
];

export function baseLayer(id: BaseLayerId): BaseLayer {
  return BASE_LAYERS.find((l) => l.id === id) ?? BASE_LAYERS[0];
}

export function isBaseLayerId(value: unknown): value is BaseLayerId {
  return BASE_LAYERS.some((l) => l.id === value);
}

/** The tile address to use: the service's, or under a test tile server "{origin}/{id}{path}". */
export function tileTemplate(layerDef: BaseLayer, tileServer: string | null): string {
  return tileServer ? `${tileServer}/${layerDef.id}${layerDef.path}` : layerDef.template;
}

/** The image-source pattern of a layer's host as the policy writes it ("{s}." becomes "*."). */
export function tileHostPattern(layerDef: BaseLayer): string {
  const url = layerDef.template.replace("{s}.", "*.");
  return url.slice(0, url.indexOf("/", "https://".length));
}
