// Caches placed on the map's projected plane once, so that a zoom costs one
// multiplication per cache instead of a projection. The pixels are rounded
// exactly as Leaflet rounds a marker's point (`latLngToLayerPoint`), so a cache
// lands on the same pixel as a Leaflet layer at its place would.
import L from "leaflet";

export interface Located {
  lat: number;
  lon: number;
}

export class ProjectedCaches<T extends Located> {
  readonly items: readonly T[];
  /** Zoom-free plane coordinates (`transformation.transform(project(p), 1)`), x and y alternating. */
  readonly plane: Float64Array;
  /** Each item's lat and lon, alternating: read in a loop over all items far faster than from the items. */
  readonly degrees: Float64Array;
  private readonly crs: L.CRS;
  private pixelZoom = Number.NaN;
  private pixels = new Float64Array(0);

  constructor(items: readonly T[], crs: L.CRS = L.CRS.EPSG3857) {
    this.items = items;
    this.crs = crs;
    const projection = (crs as unknown as { projection: L.Projection }).projection;
    const transformation = (crs as unknown as { transformation: L.Transformation }).transformation;
    this.plane = new Float64Array(items.length * 2);
    this.degrees = new Float64Array(items.length * 2);
    for (let i = 0; i < items.length; i++) {
      const { lat, lon } = items[i];
      const p = transformation.transform(projection.project(L.latLng(lat, lon)), 1);
      this.plane[2 * i] = p.x;
      this.plane[2 * i + 1] = p.y;
      this.degrees[2 * i] = lat;
      this.degrees[2 * i + 1] = lon;
    }
  }

  /** World pixels per plane unit at `zoom`. */
  scale(zoom: number): number {
    return this.crs.scale(zoom);
  }

  /** The rounded world pixels of every item at `zoom`, x and y alternating (kept for the last zoom asked). */
  pixelsAt(zoom: number): Float64Array {
    if (zoom === this.pixelZoom) return this.pixels;
    const scale = this.scale(zoom);
    const out = this.pixels.length === this.plane.length ? this.pixels : new Float64Array(this.plane.length);
    for (let i = 0; i < this.plane.length; i++) out[i] = Math.round(scale * this.plane[i]);
    this.pixels = out;
    this.pixelZoom = zoom;
    return out;
  }
}

/** One number per grid cell; distinct for cells within ±2^25 on either axis (world pixels stay below 2^32). */
export function cellKey(cx: number, cy: number): number {
  return cx * 67108864 + cy;
}
