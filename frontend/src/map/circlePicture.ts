// The picture of the cache circles over the whole canvas, kept between redraws.
// A redraw for the same view costs one drawImage; after a pan (same zoom, same
// caches) the old picture is moved by the pan and only the strips it uncovers
// are laid anew. A pixel's value depends only on the stamps over it and their
// order, so a moved pixel is the one a new laying would give. A whole laying
// may be handed elsewhere (the circle workers, in bands): until its bands are
// back the picture has nothing to show, and a pan meanwhile waits for them.
import { layBox, type PixelBox, type StampRun } from "./circleLaying";
import type { Band } from "./circleWorkers";
import type { Stamp } from "./stampRaster";

export type { PixelBox, StampRun } from "./circleLaying";

/** What the picture shows: the zoom, Leaflet's pixel origin, the canvas's top left in layer pixels, its size in device pixels. */
export interface PictureView {
  zoom: number;
  originX: number;
  originY: number;
  left: number;
  top: number;
  width: number;
  height: number;
  ratio: number;
  version: number;
}

/** Pixels of a whole picture and the part of them painted (which must be cleared before they are used again). */
interface WholePixels {
  pixels: ImageData;
  painted: PixelBox | null;
}

/** Lays the whole picture for a view elsewhere, giving its bands, each as it is laid; null: lay it here. */
export type LayElsewhere = (view: PictureView) => Promise<Band>[] | null;

export class CirclePicture {
  private front: HTMLCanvasElement | null = null;
  private back: HTMLCanvasElement | null = null;
  private view: PictureView | null = null;
  private painted: PixelBox | null = null;
  /** The pixels of the last whole laying, kept for the next (only its painted part needs clearing). */
  private whole: WholePixels | null = null;
  private readonly stamps: readonly Stamp[];
  private readonly stampSize: (ratio: number) => number;
  private readonly gather: (view: PictureView, box: PixelBox) => StampRun;
  private readonly elsewhere: LayElsewhere | null;
  private readonly onReady: () => void;
  /** The view of a whole laying handed elsewhere and not back yet. */
  private pending: { view: PictureView } | null = null;

  /**
   * `gather` gives the stamps whose square of `stampSize` pixels meets the box.
   * `elsewhere` may take whole layings; `onReady` is called when one is back
   * on the picture (or failed, to be laid here on the next update).
   */
  constructor(
    stamps: readonly Stamp[],
    stampSize: (ratio: number) => number,
    gather: (view: PictureView, box: PixelBox) => StampRun,
    elsewhere: LayElsewhere | null = null,
    onReady: () => void = () => {},
  ) {
    this.stamps = stamps;
    this.stampSize = stampSize;
    this.gather = gather;
    this.elsewhere = elsewhere;
    this.onReady = onReady;
  }

  /** Whether a whole laying is still out. */
  get waiting(): boolean {
    return this.pending !== null;
  }

  /**
   * While a whole laying is out: the picture shown last, to stand in for it until its bands are back, so the
   * canvas is not left without circles for those frames. Null when there is none, or it shows other caches or
   * another pixel ratio.
   */
  standIn(): { canvas: HTMLCanvasElement; view: PictureView; painted: PixelBox } | null {
    const out = this.pending?.view;
    if (!out || !this.front || !this.view || !this.painted) return null;
    if (this.view.version !== out.version || this.view.ratio !== out.ratio) return null;
    return { canvas: this.front, view: this.view, painted: this.painted };
  }

  /** Brings the picture to `view`: the canvas to copy from and the part of it that holds paint (null: none, or not laid yet). */
  update(view: PictureView): { canvas: HTMLCanvasElement; painted: PixelBox | null } | null {
    if (this.pending) {
      // The same frame as the laying that is out (perhaps panned): shown once it is back.
      if (sameFrame(this.pending.view, view)) return null;
      this.pending = null;
    }
    const old = this.view;
    const same = old !== null && sameFrame(old, view);
    if (same && old.left === view.left && old.top === view.top && this.front) return { canvas: this.front, painted: this.painted };
    const canvas = this.takeBack(view.width, view.height);
    const ctx = canvas?.getContext("2d");
    if (!canvas || !ctx) return null;
    ctx.clearRect(0, 0, view.width, view.height);
    const dx = same ? (old.left - view.left) * view.ratio : 0;
    const dy = same ? (old.top - view.top) * view.ratio : 0;
    let painted: PixelBox | null = null;
    if (same && this.front && Math.abs(dx) < view.width && Math.abs(dy) < view.height) {
      ctx.drawImage(this.front, dx, dy);
      if (this.painted) painted = clip([this.painted[0] + dx, this.painted[1] + dy, this.painted[2] + dx, this.painted[3] + dy], view);
      for (const strip of uncovered(dx, dy, view.width, view.height)) painted = union(painted, this.lay(ctx, view, strip));
    } else {
      const bands = this.elsewhere?.(view);
      if (bands) {
        this.await(view, canvas, ctx, bands);
        return null;
      }
      painted = this.lay(ctx, view, [0, 0, view.width - 1, view.height - 1], true);
    }
    return this.show(canvas, view, painted);
  }

  private show(canvas: HTMLCanvasElement, view: PictureView, painted: PixelBox | null) {
    this.back = this.front;
    this.front = canvas;
    this.view = { ...view };
    this.painted = painted;
    return { canvas, painted };
  }

  /**
   * Copies each band of a laying done elsewhere into the kept pixels of the whole picture as it comes back, and
   * puts them on the (cleared) back picture in one call once all are there: a put costs about the same for a
   * band as for the whole, so one put instead of one per band. A later update may have dropped the laying
   * meanwhile: its bands are then only released.
   */
  private async await(view: PictureView, canvas: HTMLCanvasElement, ctx: CanvasRenderingContext2D, bands: Promise<Band>[]) {
    const mine = { view: { ...view } };
    this.pending = mine;
    let whole: WholePixels | null = null;
    // The page's own share of a laying done elsewhere is timed like its other map work ("map-…").
    const copy = ({ box, pixels, part, release }: Band) => {
      const started = performance.now();
      if (this.pending === mine && pixels && part) {
        whole ??= this.clearedWhole(ctx, view.width, view.height);
        copyPart(pixels, box, part, whole.pixels.data, view.width);
        whole.painted = union(whole.painted, [part[0] + box[0], part[1] + box[1], part[2] + box[0], part[3] + box[1]]);
      }
      release?.();
      performance.measure?.("map-circle-band", { start: started, end: performance.now() });
    };
    let laid = true;
    try {
      await Promise.all(bands.map((band) => band.then(copy)));
    } catch {
      laid = false;
    }
    if (this.pending !== mine) return;
    this.pending = null;
    if (laid) {
      const started = performance.now();
      const painted = (whole as WholePixels | null)?.painted ?? null;
      if (whole && painted) ctx.putImageData((whole as WholePixels).pixels, 0, 0, painted[0], painted[1], painted[2] - painted[0] + 1, painted[3] - painted[1] + 1);
      this.show(canvas, view, painted);
      performance.measure?.("map-circle-put", { start: started, end: performance.now() });
    }
    // Laid here on the next update.
    else this.view = null;
    this.onReady();
  }

  /** Lays the stamps meeting `box` into it; gives the part that got paint. */
  private lay(ctx: CanvasRenderingContext2D, view: PictureView, box: PixelBox, whole = false): PixelBox | null {
    const [bx0, by0, bx1, by1] = box;
    const w = bx1 - bx0 + 1;
    const h = by1 - by0 + 1;
    let pixels: ImageData | null = null;
    const cleared = (part: PixelBox): ImageData => {
      if (!whole) return ctx.createImageData(w, h);
      const kept = this.clearedWhole(ctx, w, h);
      kept.painted = part;
      return kept.pixels;
    };
    const part = layBox(this.gather(view, box), this.stamps, this.stampSize(view.ratio), box, (p) => (pixels = cleared(p)).data);
    if (!part || !pixels) return null;
    ctx.putImageData(pixels, bx0, by0, part[0], part[1], part[2] - part[0] + 1, part[3] - part[1] + 1);
    return [part[0] + bx0, part[1] + by0, part[2] + bx0, part[3] + by0];
  }

  /** The kept pixels of a whole picture of w × h, cleared: only what was painted into them last needs clearing. */
  private clearedWhole(ctx: CanvasRenderingContext2D, w: number, h: number): WholePixels {
    const kept = this.whole;
    if (!kept || kept.pixels.width !== w || kept.pixels.height !== h) return (this.whole = { pixels: ctx.createImageData(w, h), painted: null });
    if (kept.painted) {
      const [x0, y0, x1, y1] = kept.painted;
      for (let y = y0; y <= y1; y++) kept.pixels.data.fill(0, (y * w + x0) * 4, (y * w + x1 + 1) * 4);
    }
    kept.painted = null;
    return kept;
  }

  private takeBack(width: number, height: number): HTMLCanvasElement | null {
    const canvas = this.back ?? (typeof document === "undefined" ? null : document.createElement("canvas"));
    if (!canvas) return null;
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    return canvas;
  }
}

/**
 * Where the painted part of a picture laid for `shown` goes on the canvas of `view` (layer pixels), scaled by
 * `scale` (the zoom scale between the two): Leaflet's pixels of one zoom are those of another times that scale,
 * so every circle lands where its cache now lies, drawn larger or smaller, as in Leaflet's own zoom.
 * Gives the source box in device pixels and the target box in layer pixels: [sx, sy, sw, sh, dx, dy, dw, dh].
 */
export function standInPlacement(shown: PictureView, painted: PixelBox, view: PictureView, scale: number): number[] {
  const [x0, y0, x1, y1] = painted;
  const r = shown.ratio;
  const sw = x1 - x0 + 1;
  const sh = y1 - y0 + 1;
  const dx = (shown.originX + shown.left + x0 / r) * scale - view.originX;
  const dy = (shown.originY + shown.top + y0 / r) * scale - view.originY;
  return [x0, y0, sw, sh, dx, dy, (sw / r) * scale, (sh / r) * scale];
}

/**
 * The part of a placement (as `standInPlacement` gives it) whose target lies in the layer-pixel box x0..x1 ×
 * y0..y1 (right and bottom edges outside), its source cut alike; null when no part does. The stand-in is drawn
 * only where the map shows it: the canvas's padding is seen only in a drag, by which time the new picture is in.
 */
export function clipPlacement(placement: readonly number[], x0: number, y0: number, x1: number, y1: number): number[] | null {
  const [sx, sy, sw, sh, dx, dy, dw, dh] = placement;
  const cx0 = Math.max(dx, x0);
  const cy0 = Math.max(dy, y0);
  const cx1 = Math.min(dx + dw, x1);
  const cy1 = Math.min(dy + dh, y1);
  if (cx0 >= cx1 || cy0 >= cy1) return null;
  const fx = sw / dw;
  const fy = sh / dh;
  return [sx + (cx0 - dx) * fx, sy + (cy0 - dy) * fy, (cx1 - cx0) * fx, (cy1 - cy0) * fy, cx0, cy0, cx1 - cx0, cy1 - cy0];
}

/** The strips of a width × height picture that a move by (dx, dy) leaves uncovered. */
export function uncovered(dx: number, dy: number, width: number, height: number): PixelBox[] {
  const strips: PixelBox[] = [];
  if (dx > 0) strips.push([0, 0, dx - 1, height - 1]);
  if (dx < 0) strips.push([width + dx, 0, width - 1, height - 1]);
  const cx0 = Math.max(0, dx);
  const cx1 = Math.min(width - 1, width - 1 + dx);
  if (cx0 <= cx1) {
    if (dy > 0) strips.push([cx0, 0, cx1, dy - 1]);
    if (dy < 0) strips.push([cx0, height + dy, cx1, height - 1]);
  }
  return strips;
}

/** Two views of the same zoom, caches and canvas size (the canvas's place may differ). */
function sameFrame(a: PictureView, b: PictureView): boolean {
  return (["zoom", "originX", "originY", "width", "height", "ratio", "version"] as const).every((k) => a[k] === b[k]);
}

/** Copies the part (band pixels) of a band's pixels into the pixels of the whole picture, `width` wide, at the band's place. */
function copyPart(pixels: Uint8ClampedArray, box: PixelBox, part: PixelBox, out: Uint8ClampedArray, width: number) {
  const bandWidth = box[2] - box[0] + 1;
  const [x0, y0, x1, y1] = part;
  for (let y = y0; y <= y1; y++) out.set(pixels.subarray((y * bandWidth + x0) * 4, (y * bandWidth + x1 + 1) * 4), ((box[1] + y) * width + box[0] + x0) * 4);
}

function clip(box: PixelBox, view: PictureView): PixelBox | null {
  const out: PixelBox = [Math.max(0, box[0]), Math.max(0, box[1]), Math.min(view.width - 1, box[2]), Math.min(view.height - 1, box[3])];
  return out[0] > out[2] || out[1] > out[3] ? null : out;
}

function union(a: PixelBox | null, b: PixelBox | null): PixelBox | null {
  if (!a) return b;
  if (!b) return a;
  return [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[2], b[2]), Math.max(a[3], b[3])];
}
