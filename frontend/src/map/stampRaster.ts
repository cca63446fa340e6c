// Compositing many small pictures (the cache circles' stamps) into one pixel
// buffer in script. The browser's canvas pays dearly per drawing call here
// (tens of microseconds for each small drawImage, several for each arc), so
// the circles are laid into a buffer that the canvas then takes in one call.
// The stamps are laid front to back ("under" each other): a pixel already
// opaque takes nothing more, and a stamp whose every painted pixel lies on
// opaque ones is skipped whole, which at low zoom is most of them. To see that
// quickly, blocks of 8 × 8 pixels count their opaque pixels: a stamp whose box
// lies on full blocks only is hidden; otherwise its rows are checked bit by bit. The result
// is source-over of the stamps in drawing order, to 8-bit rounding.

export interface Stamp {
  /** Edge in device pixels. */
  size: number;
  /** Premultiplied RGBA, row by row. */
  rgba: Uint8ClampedArray;
  /** For each row the first and last column with any paint, or -1, -1. */
  spans: Int16Array;
  /** The painted part's box: first and last column, first and last row (all -1 when blank). */
  box: [number, number, number, number];
}

/** A stamp from a canvas's straight-alpha pixels (as `getImageData` gives them). */
export function stampFromPixels(size: number, straight: Uint8ClampedArray): Stamp {
  const rgba = new Uint8ClampedArray(size * size * 4);
  const spans = new Int16Array(size * 2).fill(-1);
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const o = (y * size + x) * 4;
      const a = straight[o + 3];
      if (a === 0) continue;
      rgba[o] = div255(straight[o] * a);
      rgba[o + 1] = div255(straight[o + 1] * a);
      rgba[o + 2] = div255(straight[o + 2] * a);
      rgba[o + 3] = a;
      if (spans[2 * y] < 0) spans[2 * y] = x;
      spans[2 * y + 1] = x;
    }
  }
  const rows = [...Array(size).keys()].filter((y) => spans[2 * y] >= 0);
  const cols = rows.flatMap((y) => [spans[2 * y], spans[2 * y + 1]]);
  const box: Stamp["box"] = rows.length === 0 ? [-1, -1, -1, -1] : [Math.min(...cols), Math.max(...cols), rows[0], rows[rows.length - 1]];
  return { size, rgba, spans, box };
}

/** x / 255 rounded, exact for 0 ≤ x ≤ 65025. */
function div255(x: number): number {
  const t = x + 128;
  return (t + (t >> 8)) >> 8;
}

// Where a pixel's alpha byte sits in a 32-bit word of RGBA bytes. The blend
// below treats the four bytes alike (alpha blends like the colours), so the
// byte order matters only for reading the alpha.
const ALPHA_SHIFT = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1 ? 24 : 0;

/**
 * Lays `count` stamps into the premultiplied buffer `out` (width × height,
 * cleared by the caller): `stamps[look[k]]` with its top left corner at
 * (`xs[k]`, `ys[k]`), k = 0 at the bottom. Parts outside the buffer are cut off.
 */
export function layStamps(
  out: Uint8ClampedArray,
  width: number,
  height: number,
  count: number,
  stamps: readonly Stamp[],
  look: ArrayLike<number>,
  xs: ArrayLike<number>,
  ys: ArrayLike<number>,
) {
  const words = (width + 31) >>> 5;
  const opaque = new Uint32Array(words * height);
  const blocksWide = (width + 7) >>> 3;
  const blocks = new Blocks(width, height);
  const full = blocks.full;
  const out32 = new Uint32Array(out.buffer, out.byteOffset, width * height);
  const words32 = stamps.map((st) => new Uint32Array(st.rgba.buffer, st.rgba.byteOffset, st.size * st.size));
  for (let k = count - 1; k >= 0; k--) {
    const stamp = stamps[look[k]];
    const src = words32[look[k]];
    const sx = xs[k];
    const sy = ys[k];
    const { size, spans } = stamp;
    if (sx >= width || sy >= height || sx + size <= 0 || sy + size <= 0) continue;
    const r0 = Math.max(0, -sy);
    const r1 = Math.min(size, height - sy);
    if (blocks.allFull(sx + stamp.box[0], sx + stamp.box[1], sy + stamp.box[2], sy + stamp.box[3], full)) continue;
    if (coveredAlready(opaque, words, width, spans, sx, sy, r0, r1)) continue;
    for (let r = r0; r < r1; r++) {
      const first = spans[2 * r];
      if (first < 0) continue;
      const y = sy + r;
      const xa = sx + Math.max(first, -sx);
      const xb = sx + Math.min(spans[2 * r + 1], width - 1 - sx);
      const rowBits = y * words;
      const rowOut = y * width;
      const rowSrc = r * size - sx;
      // Thirty-two pixels at a time: where some are opaque already, only the others are visited.
      for (let x = xa; x <= xb; ) {
        const bit = x & 31;
        const n = Math.min(32 - bit, xb - x + 1);
        const word = x >>> 5;
        const taken = opaque[rowBits + word];
        if (taken === 0) {
          for (let px = x; px < x + n; px++) {
            const v = src[rowSrc + px];
            if (v === 0) continue;
            const mixed = under(out32[rowOut + px], v);
            out32[rowOut + px] = mixed;
            if (((mixed >>> ALPHA_SHIFT) & 255) === 255) {
              opaque[rowBits + word] |= 1 << (px & 31);
              blocks.count((y >>> 3) * blocksWide + (px >>> 3));
            }
          }
        } else {
          let free = ~taken & ((n === 32 ? -1 : (1 << n) - 1) << bit);
          while (free !== 0) {
            const low = free & -free;
            free ^= low;
            const px = (word << 5) + 31 - Math.clz32(low);
            const v = src[rowSrc + px];
            if (v === 0) continue;
            const mixed = under(out32[rowOut + px], v);
            out32[rowOut + px] = mixed;
            if (((mixed >>> ALPHA_SHIFT) & 255) === 255) {
              opaque[rowBits + word] |= low;
              blocks.count((y >>> 3) * blocksWide + (px >>> 3));
            }
          }
        }
        x += n;
      }
    }
  }
}

/** Premultiplied pixel `v` laid under pixel `d` (d over v). */
function under(d: number, v: number): number {
  if (d === 0) return v;
  const f = 255 - ((d >>> ALPHA_SHIFT) & 255);
  return (
    ((d & 255) + div255((v & 255) * f)) |
    ((((d >>> 8) & 255) + div255(((v >>> 8) & 255) * f)) << 8) |
    ((((d >>> 16) & 255) + div255(((v >>> 16) & 255) * f)) << 16) |
    ((((d >>> 24) & 255) + div255((v >>> 24) * f)) << 24)
  );
}

/** Opaque pixels counted per block of 8 × 8 (fewer at the right and bottom edge). */
class Blocks {
  private readonly wide: number;
  private readonly high: number;
  private readonly opaque: Uint8Array;
  readonly full: Uint8Array;
  private readonly width: number;
  private readonly height: number;

  constructor(width: number, height: number) {
    this.width = width;
    this.height = height;
    this.wide = (width + 7) >>> 3;
    this.high = (height + 7) >>> 3;
    this.opaque = new Uint8Array(this.wide * this.high);
    this.full = new Uint8Array(this.wide * this.high);
  }

  /** One more pixel of block `b` turned opaque. */
  count(b: number) {
    const n = ++this.opaque[b];
    const bx = b % this.wide;
    const by = (b - bx) / this.wide;
    if (n === Math.min(8, this.width - 8 * bx) * Math.min(8, this.height - 8 * by)) this.full[b] = 1;
  }

  /** Whether every block touching the pixel box x0..x1 × y0..y1 (clipped to the buffer) is full (`full` is `this.full`). */
  allFull(x0: number, x1: number, y0: number, y1: number, full: Uint8Array): boolean {
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 >= this.width) x1 = this.width - 1;
    if (y1 >= this.height) y1 = this.height - 1;
    if (x0 > x1 || y0 > y1) return false;
    const wide = this.wide;
    const bx0 = x0 >>> 3;
    const bx1 = x1 >>> 3;
    for (let by = y0 >>> 3, by1 = y1 >>> 3; by <= by1; by++) {
      const row = by * wide;
      for (let bx = bx0; bx <= bx1; bx++) if (full[row + bx] === 0) return false;
    }
    return true;
  }
}

/** Whether every painted pixel of the stamp (rows r0..r1, clipped to the width) is opaque already. */
function coveredAlready(opaque: Uint32Array, words: number, width: number, spans: Int16Array, sx: number, sy: number, r0: number, r1: number): boolean {
  for (let r = r0; r < r1; r++) {
    const first = spans[2 * r];
    if (first < 0) continue;
    const x0 = Math.max(sx + first, 0);
    const x1 = Math.min(sx + spans[2 * r + 1], width - 1);
    const row = (sy + r) * words;
    for (let x = x0; x <= x1; ) {
      const bit = x & 31;
      const n = Math.min(32 - bit, x1 - x + 1);
      const mask = n === 32 ? 0xffffffff : ((1 << n) - 1) << bit;
      if ((opaque[row + (x >>> 5)] & mask) >>> 0 !== mask >>> 0) return false;
      x += n;
    }
  }
  return true;
}

/** Turns the rows y0..y1 (columns x0..x1) of a premultiplied buffer into the straight alpha that `putImageData` takes, in place. */
export function unpremultiply(data: Uint8ClampedArray, width: number, x0: number, y0: number, x1: number, y1: number) {
  for (let y = y0; y <= y1; y++) {
    for (let o = (y * width + x0) * 4, end = (y * width + x1) * 4; o <= end; o += 4) {
      const a = data[o + 3];
      if (a === 0 || a === 255) continue;
      data[o] = ((data[o] * 255 + (a >> 1)) / a) | 0;
      data[o + 1] = ((data[o + 1] * 255 + (a >> 1)) / a) | 0;
      data[o + 2] = ((data[o + 2] * 255 + (a >> 1)) / a) | 0;
    }
  }
}
