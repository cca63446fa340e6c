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
import type { CacheRecord } from "../domain/cacheRecord";
import { cacheTooltipHtml } from "./mapMath";
import { bodyHitRadius, circleLooksKey, makeStamp, STAMP_HALF, type CircleLooks } from "./cacheCircles";
import { cellKey, type ProjectedCaches } from "./projectedCaches";
import { CirclePicture, clipPlacement, standInPlacement, type PictureView, type StampRun } from "./circlePicture";
import { gatherStamps, ListDensity, ListPixels, stampRun, type CircleList, type PictureFrame } from "./circleLaying";
import { circleWorkerCount, circleWorkers, type Band } from "./circleWorkers";
import { stampFromPixels, type Stamp } from "./stampRaster";

export type DotCache = CircleLooks & Pick<CacheRecord, "gcCode" | "name" | "difficulty" | "terrain" | "lat" | "lon">;

const HIT_CELL_PX = 32;
const NO_ORDER = new Int32Array(0);
// A whole laying of fewer stamps stays on the page's thread, where the round trip to the workers costs more
// than they save (measured with one put per laying: 13,800 stamps at zoom 10 are laid faster by the workers).
const WORKERS_FROM_STAMPS = 2000;
// Bands per worker: the work of a band is not known beforehand, and smaller bands even it out.
const BANDS_PER_WORKER = 2;
/** Lists of caches the workers were sent, numbered across the page. */
let listsMade = 0;

interface CanvasInternals {
  options: L.RendererOptions;
  _ctx?: CanvasRenderingContext2D;
  _drawing?: boolean;
  _bounds: L.Bounds;
  _redrawBounds?: L.Bounds | null;
  _container?: HTMLCanvasElement;
  _redraw?: () => void;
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
  /** The caches with a stamp in drawing order, as the workers take them, and their pixels at the last scale. */
  private circles: CircleList = { plane: new Float64Array(0), look: NO_ORDER };
  private circlePixels = new ListPixels(this.circles);
  private circleDensity = new ListDensity(this.circles.plane);
  private list = 0;
  // The stamps of the last laying here: look, left and top in device pixels.
  private run: StampRun = stampRun(0);
  /** The laid circles of the whole canvas, kept between redraws. */
  private readonly picture = new CirclePicture(
    this.lookStamps,
    (ratio) => 2 * STAMP_HALF * ratio,
    (view, box) => gatherStamps(this.circlePixels.at(this.frameOf(view).scale), this.circles.look, this.frameOf(view), box, this.run),
    (view) => this.layElsewhere(view),
    () => this.laidElsewhere(),
  );
  /** When the whole laying that is out was asked for. */
  private sentAt = 0;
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
    this.circles = drawable(projected.plane, order, this.lookOf);
    this.circlePixels = new ListPixels(this.circles);
    this.circleDensity = new ListDensity(this.circles.plane);
    this.list = ++listsMade;
    if (this.run.look.length < this.circles.look.length) this.run = stampRun(this.circles.look.length);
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
    const started = performance.now();
    const view = this.viewOf(map, b.min!, b.max!);
    const picture = this.picture.update(view);
    performance.measure?.("circles-laid", { start: started, end: performance.now() });
    if (renderer._container) renderer._container.dataset.circlesWaiting = this.picture.waiting ? "1" : "0";
    if (!picture) return this.drawStandIn(ctx, view);
    if (!picture.painted) return;
    const [x0, y0, x1, y1] = picture.painted;
    // The paths drawn before leave their opacity on the context.
    ctx.globalAlpha = 1;
    ctx.drawImage(picture.canvas, x0, y0, x1 - x0 + 1, y1 - y0 + 1, b.min!.x + x0 / ratio, b.min!.y + y0 / ratio, (x1 - x0 + 1) / ratio, (y1 - y0 + 1) / ratio);
  }

  /**
   * Starts the picture for the view the canvas is about to take, as soon as the map has its new zoom and pixel
   * origin (Leaflet's "zoom" event, before the tiles and the canvas take the step): a laying handed to the
   * workers then runs beside the rest of the step, and the canvas's own update finds it under way. Not during
   * animations and pinches, whose zoom is not the one the canvas will show.
   */
  layAhead(event?: { flyTo?: boolean; pinch?: boolean }) {
    const map = this._map as (L.Map & { _animatingZoom?: boolean }) | undefined;
    const renderer = this.renderer();
    if (!map || !this.projected || !renderer._ctx || event?.flyTo || event?.pinch || map._animatingZoom) return;
    if (!Number.isInteger(map.getZoom())) return;
    // The bounds Leaflet's renderer gives itself on its next update.
    const padding = renderer.options.padding ?? 0;
    const size = map.getSize();
    const min = map.containerPointToLayerPoint(size.multiplyBy(-padding)).round();
    const max = min.add(size.multiplyBy(1 + padding * 2)).round();
    const view = this.viewOf(map, min, max);
    if (view.width <= 0 || view.height <= 0) return;
    const started = performance.now();
    this.picture.update(view);
    performance.measure?.("circles-laid", { start: started, end: performance.now() });
  }

  /** The picture's view for canvas bounds min..max (layer pixels) at the map's zoom. */
  private viewOf(map: L.Map, min: L.Point, max: L.Point): PictureView {
    const ratio = L.Browser.retina ? 2 : 1;
    const origin = map.getPixelOrigin();
    return { zoom: map.getZoom(), originX: origin.x, originY: origin.y, left: min.x, top: min.y, width: Math.round((max.x - min.x) * ratio), height: Math.round((max.y - min.y) * ratio), ratio, version: this.version };
  }

  /** While the workers lay the new picture: the last one, scaled to the new zoom, where the map shows it. */
  private drawStandIn(ctx: CanvasRenderingContext2D, view: PictureView) {
    const old = this.picture.standIn();
    const map = this._map;
    if (!old || !map) return;
    const shown = map.containerPointToLayerPoint([0, 0]);
    const size = map.getSize();
    const placement = standInPlacement(old.view, old.painted, view, map.getZoomScale(view.zoom, old.view.zoom));
    const clipped = clipPlacement(placement, shown.x, shown.y, shown.x + size.x, shown.y + size.y);
    if (!clipped) return;
    const [sx, sy, sw, sh, dx, dy, dw, dh] = clipped;
    ctx.globalAlpha = 1;
    ctx.drawImage(old.canvas, sx, sy, sw, sh, dx, dy, dw, dh);
  }

  /** How layer pixels map to device pixels of the picture for `view`. */
  private frameOf(view: PictureView): PictureFrame {
    const ratio = view.ratio;
    // A stamp's top left corner, STAMP_HALF up and left of its cache's pixel.
    return { scale: this.projected!.scale(view.zoom), ox: view.originX + STAMP_HALF + view.left, oy: view.originY + STAMP_HALF + view.top, ratio, size: 2 * STAMP_HALF * ratio };
  }

  /**
   * Hands a whole laying of many stamps to the workers, in bands of about equal work that they split themselves;
   * null: lay it all here. How many stamps meet the picture is estimated, so that the page need not look at
   * every cache to choose (either way gives the same pixels).
   */
  private layElsewhere(view: PictureView): Promise<Band>[] | null {
    const count = circleWorkerCount();
    if (count === 0 || !this.projected) return null;
    const frame = this.frameOf(view);
    if (this.circleDensity.estimate(frame, view.width, view.height) < WORKERS_FROM_STAMPS) return null;
    const workers = circleWorkers();
    if (!workers) return null;
    this.sentAt = performance.now();
    return workers.lay(this.list, this.circles, this.lookStamps, frame, view.width, view.height, BANDS_PER_WORKER * count);
  }

  /** The workers' picture is back (or they failed): the canvas is drawn again at once, with it or laid here. */
  private laidElsewhere() {
    const renderer = this.renderer();
    // The whole canvas, not a part another layer asked for: the picture standing in must go everywhere.
    if (this._map && renderer._ctx) {
      renderer._redrawBounds = null;
      renderer._redraw?.();
    }
    // From the ask to the picture on the canvas: the speed flows count this as the step's.
    performance.measure?.("circles-ready", { start: this.sentAt, end: performance.now() });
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

/** The caches of `order` that have a look with a stamp, in drawing order. */
function drawable(plane: Float64Array, order: Int32Array, lookOf: Int32Array): CircleList {
  let n = 0;
  for (let k = 0; k < order.length; k++) if (lookOf[k] >= 0) n++;
  const out: CircleList = { plane: new Float64Array(2 * n), look: new Int32Array(n) };
  for (let k = 0, j = 0; k < order.length; k++) {
    if (lookOf[k] < 0) continue;
    out.plane[2 * j] = plane[2 * order[k]];
    out.plane[2 * j + 1] = plane[2 * order[k] + 1];
    out.look[j++] = lookOf[k];
  }
  return out;
}

/** The stamp's pixels, or null where the canvas gives none (no 2D context). */
function stampOf(canvas: HTMLCanvasElement): Stamp | null {
  const pixels = canvas.getContext("2d")?.getImageData(0, 0, canvas.width, canvas.height);
  return pixels?.data ? stampFromPixels(canvas.width, pixels.data) : null;
}
