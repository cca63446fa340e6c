// The laying of the cache circles as plain data in, pixels out, so that the
// same code lays a picture here or in a worker (circleWorkers.ts): the stamps
// of the drawable caches in drawing order, their zoom-free plane coordinates,
// and how layer pixels map to the picture's device pixels.
import { layStamps, type Stamp } from "./stampRaster";

/** A box of device pixels in the picture, first column, first row, last column, last row. */
export type PixelBox = [number, number, number, number];

/** The stamps to lay, in drawing order: look, left and top in device pixels of the picture. */
export interface StampRun {
  count: number;
  look: Int32Array;
  xs: Int32Array;
  ys: Int32Array;
}

/** The caches that have a stamp, in drawing order: plane x and y alternating, and each one's look. */
export interface CircleList {
  plane: Float64Array;
  look: Int32Array;
}

/** Layer pixels → device pixels of a picture: the world pixel scale of the zoom, the offsets of a stamp's corner, the pixel ratio, the stamp's edge. */
export interface PictureFrame {
  scale: number;
  ox: number;
  oy: number;
  ratio: number;
  size: number;
}

/** The rounded world pixels of a list at a scale, kept for the last scale asked (as Leaflet rounds a marker's point). */
export class ListPixels {
  private readonly plane: Float64Array;
  private scale = Number.NaN;
  private pixels = new Float64Array(0);

  constructor(list: CircleList) {
    this.plane = list.plane;
  }

  at(scale: number): Float64Array {
    if (scale === this.scale) return this.pixels;
    const { plane } = this;
    const out = this.pixels.length === plane.length ? this.pixels : new Float64Array(plane.length);
    for (let i = 0; i < plane.length; i++) out[i] = Math.round(scale * plane[i]);
    this.pixels = out;
    this.scale = scale;
    return out;
  }
}

/** Room for `count` stamps. */
export function stampRun(count: number): StampRun {
  return { count: 0, look: new Int32Array(count), xs: new Int32Array(count), ys: new Int32Array(count) };
}

/** Fills `run` with the stamps, in drawing order, whose square meets `box`. */
export function gatherStamps(px: Float64Array, look: Int32Array, frame: PictureFrame, box: PixelBox, run: StampRun): StampRun {
  const { ox, oy, ratio: r, size } = frame;
  const [x0, y0, x1, y1] = box;
  const { look: runLook, xs, ys } = run;
  let n = 0;
  for (let k = 0; k < look.length; k++) {
    const x = (px[2 * k] - ox) * r;
    if (x + size <= x0 || x > x1) continue;
    const y = (px[2 * k + 1] - oy) * r;
    if (y + size <= y0 || y > y1) continue;
    runLook[n] = look[k];
    xs[n] = x;
    ys[n] = y;
    n += 1;
  }
  run.count = n;
  return run;
}

/**
 * Lays the stamps of `run` (picture pixels, all meeting `box`) into the
 * cleared straight-alpha buffer of the box alone that `pixels` gives for the
 * part of the box that gets paint; gives that part, in box pixels (null:
 * none, and no buffer is asked for). Shifts the run's places.
 */
export function layBox(run: StampRun, stamps: readonly Stamp[], size: number, box: PixelBox, pixels: (part: PixelBox) => Uint8ClampedArray): PixelBox | null {
  if (run.count === 0) return null;
  const [bx0, by0, bx1, by1] = box;
  const w = bx1 - bx0 + 1;
  const h = by1 - by0 + 1;
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (let k = 0; k < run.count; k++) {
    run.xs[k] -= bx0;
    run.ys[k] -= by0;
    x0 = Math.min(x0, run.xs[k]);
    y0 = Math.min(y0, run.ys[k]);
    x1 = Math.max(x1, run.xs[k] + size - 1);
    y1 = Math.max(y1, run.ys[k] + size - 1);
  }
  const part: PixelBox = [Math.max(0, x0), Math.max(0, y0), Math.min(w - 1, x1), Math.min(h - 1, y1)];
  if (part[0] > part[2] || part[1] > part[3]) return null;
  layStamps(pixels(part), w, h, run.count, stamps, run.look, run.xs, run.ys, true);
  return part;
}

/**
 * The first rows of `bands` bands over a picture of width × height, each
 * holding about the same number of stamp rows (the laying's work follows
 * them), and the number of stamps on the picture.
 */
export function bandTops(px: Float64Array, frame: PictureFrame, width: number, height: number, bands: number): { tops: number[]; stamps: number } {
  const { ox, oy, ratio: r, size } = frame;
  const change = new Float64Array(height + 1);
  let stamps = 0;
  for (let k = 0; 2 * k < px.length; k++) {
    const x = (px[2 * k] - ox) * r;
    if (x + size <= 0 || x > width - 1) continue;
    const y = (px[2 * k + 1] - oy) * r;
    if (y + size <= 0 || y > height - 1) continue;
    change[Math.max(0, Math.trunc(y))] += 1;
    change[Math.min(height, Math.trunc(y) + size)] -= 1;
    stamps += 1;
  }
  let total = 0;
  for (let y = 0, open = 0; y < height; y++) total += open += change[y];
  const tops = [0];
  let sum = 0;
  for (let y = 0, open = 0; y < height && tops.length < bands; y++) {
    sum += open += change[y];
    if (sum >= (total * tops.length) / bands && y + 1 < height) tops.push(y + 1);
  }
  return { tops, stamps };
}

/**
 * About how many stamps of a list meet a picture, read from a grid of counts over the list's plane coordinates
 * made once per list: each cell's count times the share of the cell lying where a stamp's corner must lie for
 * the stamp to meet the picture. A walk over the grid's cells instead of one over the caches, for the choice of
 * where to lay a picture (which gives the same pixels either way).
 */
export class ListDensity {
  private readonly counts: Float64Array;
  private readonly grid: number;
  private readonly x0: number;
  private readonly y0: number;
  private readonly cellWidth: number;
  private readonly cellHeight: number;

  constructor(plane: Float64Array, grid = 64) {
    this.grid = grid;
    this.counts = new Float64Array(grid * grid);
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    for (let k = 0; k < plane.length; k += 2) {
      x0 = Math.min(x0, plane[k]);
      x1 = Math.max(x1, plane[k]);
      y0 = Math.min(y0, plane[k + 1]);
      y1 = Math.max(y1, plane[k + 1]);
    }
    this.x0 = x0;
    this.y0 = y0;
    // Caches all in one column or row lie in cells of (almost) no width: a view either holds them or not.
    this.cellWidth = Math.max((x1 - x0) / grid, 1e-12);
    this.cellHeight = Math.max((y1 - y0) / grid, 1e-12);
    for (let k = 0; k < plane.length; k += 2) this.counts[this.cellOf(plane[k + 1], y0, this.cellHeight) * grid + this.cellOf(plane[k], x0, this.cellWidth)] += 1;
  }

  /** About how many stamps meet a picture of width × height device pixels laid for `frame`. */
  estimate(frame: PictureFrame, width: number, height: number): number {
    if (!Number.isFinite(this.x0)) return 0;
    const { scale, ox, oy, ratio, size } = frame;
    const xs = this.shares((ox - size / ratio) / scale, (ox + width / ratio) / scale, this.x0, this.cellWidth);
    const ys = this.shares((oy - size / ratio) / scale, (oy + height / ratio) / scale, this.y0, this.cellHeight);
    let sum = 0;
    for (let j = 0; j < this.grid; j++) {
      if (ys[j] === 0) continue;
      for (let i = 0; i < this.grid; i++) sum += this.counts[j * this.grid + i] * xs[i] * ys[j];
    }
    return sum;
  }

  private cellOf(v: number, from: number, cell: number): number {
    return Math.min(this.grid - 1, Math.floor((v - from) / cell));
  }

  /** The share of each cell of one axis inside from..to (plane units). */
  private shares(from: number, to: number, start: number, cell: number): Float64Array {
    const out = new Float64Array(this.grid);
    for (let i = 0; i < this.grid; i++) {
      const a = start + i * cell;
      out[i] = Math.max(0, Math.min(to, a + cell) - Math.max(from, a)) / cell;
    }
    return out;
  }
}
