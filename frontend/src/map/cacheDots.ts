// All cache circles as one layer on the map's canvas renderer. Leaflet would
// keep three path objects per cache and visit every one of them on each move,
// zoom and mouse move; this layer keeps the caches' projected pixels, lays the
// stamps of those on the canvas (one prepared picture per look, in drawing
// order) into one picture of the canvas's size (stampRaster.ts), which the
// canvas takes in one call and keeps while only other layers change, and finds
// the cache under the pointer through a grid of screen cells. What the canvas
// shows and what a click or hover reaches are those of the circle markers it
// replaces: the topmost body within its radius plus half its stroke.
import L from "leaflet";
import type { CacheRecord } from "../app/data/cacheRecord";
import { cacheTooltipHtml } from "./mapMath";
import { bodyHitRadius, circleLooksKey, makeStamp, STAMP_HALF, type CircleLooks } from "./cacheCircles";
import { cellKey, type ProjectedCaches } from "./projectedCaches";
import { CirclePicture, type PictureView, type PixelBox, type StampRun } from "./circlePicture";
import { stampFromPixels, type Stamp } from "./stampRaster";

export type DotCache = CircleLooks & Pick<CacheRecord, "gcCode" | "name" | "difficulty" | "terrain" | "lat" | "lon">;

const HIT_CELL_PX = 32;
const NO_ORDER = new Int32Array(0);

interface CanvasInternals {
  _ctx?: CanvasRenderingContext2D;
  _drawing?: boolean;
  _bounds: L.Bounds;
  _redrawBounds?: L.Bounds | null;
}

export class CacheDots<T extends DotCache> extends L.Path {
  private projected: ProjectedCaches<T> | null = null;
  /** Indexes into `projected.items` in drawing order (later ones on top). */
  private order: Int32Array = NO_ORDER;
  /** Per drawing position: its look's place in `lookStamps` (-1 without a stamp) and its hit radius. */
  private lookOf = new Int32Array(0);
  private hitRadius = new Float64Array(0);
  private readonly looks = new Map<string, { id: number; hitRadius: number }>();
  private readonly lookStamps: Stamp[] = [];
  // The stamps of the last laying: look, left and top in device pixels.
  private laidLook = new Int32Array(0);
  private laidX = new Int32Array(0);
  private laidY = new Int32Array(0);
  /** The laid circles of the whole canvas, kept between redraws. */
  private readonly picture = new CirclePicture(this.lookStamps, (ratio) => 2 * STAMP_HALF * ratio, (view, box) => this.gather(view, box));
  private version = 0;
  private hitGrid: Map<number, number[]> | null = null;
  private hitZoom = Number.NaN;
  private hovered: T | null = null;
  private readonly tooltip = L.tooltip({ direction: "top", offset: [0, -10] });
  private readonly onPick: (cache: T) => void;

  constructor(renderer: L.Renderer, onPick: (cache: T) => void) {
    super();
    // Leaflet's classes take their options in `initialize`, which a path does not have.
    L.setOptions(this, { renderer, interactive: true });
    this.onPick = onPick;
    this.on("mouseover mousemove", (e) => this.hover(this.cacheAt((e as L.LeafletMouseEvent).layerPoint)));
    this.on("mouseout", () => this.hover(null));
    this.on("click", (e) => {
      const cache = this.cacheAt((e as L.LeafletMouseEvent).layerPoint);
      if (!cache) return;
      L.DomEvent.stopPropagation(e);
      this.onPick(cache);
    });
  }

  /** Draws `projected.items[order[0]]`, `[order[1]]`… from now on, each later one over the earlier. */
  setCaches(projected: ProjectedCaches<T>, order: Int32Array) {
    this.projected = projected;
    this.order = order;
    const ratio = L.Browser.retina ? 2 : 1;
    this.lookOf = new Int32Array(order.length);
    this.hitRadius = new Float64Array(order.length);
    for (let k = 0; k < order.length; k++) {
      const cache = projected.items[order[k]];
      const key = circleLooksKey(cache);
      let look = this.looks.get(key);
      if (!look) {
        const stamp = stampOf(makeStamp(cache, ratio));
        look = { id: stamp ? this.lookStamps.push(stamp) - 1 : -1, hitRadius: bodyHitRadius(cache) };
        this.looks.set(key, look);
      }
      this.lookOf[k] = look.id;
      this.hitRadius[k] = look.hitRadius;
    }
    if (this.laidLook.length < order.length) {
      this.laidLook = new Int32Array(order.length);
      this.laidX = new Int32Array(order.length);
      this.laidY = new Int32Array(order.length);
    }
    this.hitGrid = null;
    this.version += 1;
    this.hover(null);
    // New circles lie over what the canvas held before, as newly added circle markers would.
    this.bringToFront();
    this.redraw();
  }

  /** The caches whose centre lies on the canvas, in drawing order. */
  cachesOnCanvas(): T[] {
    const out: T[] = [];
    this.eachOnCanvas(this.canvasBounds(), 0, (k) => out.push(this.projected!.items[this.order[k]]));
    return out;
  }

  /** The topmost cache whose body contains the layer point `p`, or null. */
  cacheAt(p: L.Point): T | null {
    const map = this._map;
    if (!map || !this.projected || !p) return null;
    const zoom = map.getZoom();
    const px = this.projected.pixelsAt(zoom);
    const grid = this.gridAt(zoom, px);
    const origin = map.getPixelOrigin();
    const x = p.x + origin.x;
    const y = p.y + origin.y;
    const reach = 10;
    let best = -1;
    for (let cx = Math.floor((x - reach) / HIT_CELL_PX); cx <= Math.floor((x + reach) / HIT_CELL_PX); cx++) {
      for (let cy = Math.floor((y - reach) / HIT_CELL_PX); cy <= Math.floor((y + reach) / HIT_CELL_PX); cy++) {
        for (const k of grid.get(cellKey(cx, cy)) ?? []) {
          if (k <= best) continue;
          const i = this.order[k];
          const dx = x - px[2 * i];
          const dy = y - px[2 * i + 1];
          if (Math.sqrt(dx * dx + dy * dy) <= this.hitRadius[k]) best = k;
        }
      }
    }
    return best < 0 ? null : this.projected.items[this.order[best]];
  }

  onRemove(map: L.Map): this {
    this.hover(null);
    return super.onRemove(map);
  }

  // Leaflet's renderer calls these four like those of its own paths.
  _project() {
    this.hitGrid = null;
  }

  _update() {
    (this as unknown as { _pxBounds: L.Bounds })._pxBounds = this.renderer()._bounds;
  }

  _updatePath() {
    const renderer = this.renderer();
    const ctx = renderer._ctx;
    const map = this._map;
    if (!renderer._drawing || !ctx || !this.projected || !map) return;
    const b = renderer._bounds;
    const ratio = L.Browser.retina ? 2 : 1;
    const width = Math.round((b.max!.x - b.min!.x) * ratio);
    const height = Math.round((b.max!.y - b.min!.y) * ratio);
    const origin = map.getPixelOrigin();
    const started = performance.now();
    const view = { zoom: map.getZoom(), originX: origin.x, originY: origin.y, left: b.min!.x, top: b.min!.y, width, height, ratio, version: this.version };
    const picture = this.picture.update(view);
    performance.measure?.("circles-laid", { start: started, end: performance.now() });
    if (!picture?.painted) return;
    const [x0, y0, x1, y1] = picture.painted;
    // The paths drawn before leave their opacity on the context.
    ctx.globalAlpha = 1;
    ctx.drawImage(picture.canvas, x0, y0, x1 - x0 + 1, y1 - y0 + 1, b.min!.x + x0 / ratio, b.min!.y + y0 / ratio, (x1 - x0 + 1) / ratio, (y1 - y0 + 1) / ratio);
  }

  /** The stamps, in drawing order, whose square meets `box` (device pixels of the picture for `view`). */
  private gather(view: PictureView, box: PixelBox): StampRun {
    const px = this.projected!.pixelsAt(view.zoom);
    const r = view.ratio;
    const size = 2 * STAMP_HALF * r;
    // Layer pixels → device pixels of the picture, for a stamp's top left corner.
    const ox = view.originX + STAMP_HALF + view.left;
    const oy = view.originY + STAMP_HALF + view.top;
    let n = 0;
    const { order, lookOf, laidLook, laidX, laidY } = this;
    const [x0, y0, x1, y1] = box;
    for (let k = 0; k < order.length; k++) {
      const look = lookOf[k];
      if (look < 0) continue;
      const i = order[k];
      const x = (px[2 * i] - ox) * r;
      if (x + size <= x0 || x > x1) continue;
      const y = (px[2 * i + 1] - oy) * r;
      if (y + size <= y0 || y > y1) continue;
      laidLook[n] = look;
      laidX[n] = x;
      laidY[n] = y;
      n += 1;
    }
    return { count: n, look: laidLook, xs: laidX, ys: laidY };
  }

  _containsPoint(p: L.Point): boolean {
    return this.cacheAt(p) !== null;
  }

  private renderer(): CanvasInternals {
    return (this as unknown as { _renderer: CanvasInternals })._renderer;
  }

  private canvasBounds(): L.Bounds {
    return this.renderer()._bounds;
  }

  /** Calls `visit` with the drawing position of each cache whose centre lies within `bounds` grown by `margin`. */
  private eachOnCanvas(bounds: L.Bounds, margin: number, visit: (k: number) => void) {
    const map = this._map;
    if (!map || !this.projected || !bounds) return;
    const px = this.projected.pixelsAt(map.getZoom());
    const origin = map.getPixelOrigin();
    const minX = bounds.min!.x - margin + origin.x;
    const maxX = bounds.max!.x + margin + origin.x;
    const minY = bounds.min!.y - margin + origin.y;
    const maxY = bounds.max!.y + margin + origin.y;
    const order = this.order;
    for (let k = 0; k < order.length; k++) {
      const x = px[2 * order[k]];
      if (x < minX || x > maxX) continue;
      const y = px[2 * order[k] + 1];
      if (y < minY || y > maxY) continue;
      visit(k);
    }
  }

  /** Drawing positions by screen cell at `zoom`, built on the first hit test after a change. */
  private gridAt(zoom: number, px: Float64Array): Map<number, number[]> {
    if (this.hitGrid && this.hitZoom === zoom) return this.hitGrid;
    const grid = new Map<number, number[]>();
    for (let k = 0; k < this.order.length; k++) {
      const i = this.order[k];
      const key = cellKey(Math.floor(px[2 * i] / HIT_CELL_PX), Math.floor(px[2 * i + 1] / HIT_CELL_PX));
      const cell = grid.get(key);
      if (cell) cell.push(k);
      else grid.set(key, [k]);
    }
    this.hitGrid = grid;
    this.hitZoom = zoom;
    return grid;
  }

  private hover(cache: T | null) {
    if (cache === this.hovered) return;
    this.hovered = cache;
    const map = this._map;
    if (!cache || !map) {
      this.tooltip.remove();
      return;
    }
    this.tooltip.setLatLng([cache.lat, cache.lon]).setContent(cacheTooltipHtml(cache));
    if (!map.hasLayer(this.tooltip)) map.openTooltip(this.tooltip);
  }
}

/** The stamp's pixels, or null where the canvas gives none (no 2D context). */
function stampOf(canvas: HTMLCanvasElement): Stamp | null {
  const pixels = canvas.getContext("2d")?.getImageData(0, 0, canvas.width, canvas.height);
  return pixels?.data ? stampFromPixels(canvas.width, pixels.data) : null;
}
