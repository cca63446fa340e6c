// Compositing many small pictures (the cache circles' stamps) into one pixel
// buffer in script. The browser's canvas pays dearly per drawing call here
// (tens of microseconds for each small drawImage, several for each arc), so
// the circles are laid into a buffer that the canvas then takes in one call.
// The stamps are laid front to back ("under" each other): a pixel already
// opaque takes nothing more, and a stamp whose every painted pixel lies on
// opaque ones is skipped whole, which at low zoom is most of them. Which pixels
// are opaque and which hold any paint is kept one bit a pixel: a stamp whose box
// lies on full blocks of 8 × 8 only is hidden; otherwise its rows are checked a
// word of 32 pixels at a time, and only the free pixels are visited. The result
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
// byte order matters only for reading the alpha. The words are read as signed
// (Int32Array): an opaque pixel is then still a small integer to the engine.
const ALPHA_SHIFT = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1 ? 24 : 0;

/**
 * Lays `count` stamps into the premultiplied buffer `out` (width × height,
 * cleared by the caller): `stamps[look[k]]` with its top left corner at
 * (`xs[k]`, `ys[k]`), k = 0 at the bottom. Parts outside the buffer are cut off.
 * With `straight` the pixels come out as the straight alpha that
 * `putImageData` takes (as `unpremultiply` would give them).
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
  straight = false,
) {
  const cover = new Coverage(width, height);
  const { opaque, painted, words } = cover;
  const out32 = new Int32Array(out.buffer, out.byteOffset, width * height);
  const rows = stamps.map(stampRows);
  // The words of the row at hand with pixels to lay: their places in the bitsets and their free bits.
  const mostWords = 2 + (Math.max(0, ...stamps.map((st) => st.size)) >>> 5);
  const todoWord = new Int32Array(mostWords);
  const todoFree = new Int32Array(mostWords);
  for (let k = count - 1; k >= 0; k--) {
    const stamp = stamps[look[k]];
    const sx = xs[k];
    const sy = ys[k];
    const { size, box, spans } = stamp;
    if (sx >= width || sy >= height || sx + size <= 0 || sy + size <= 0) continue;
    if (cover.hides(sx + box[0], sx + box[1], sy + box[2], sy + box[3])) continue;
    const { pixels: src, paint, solid, solidFrom, solidRows } = rows[look[k]];
    const r0 = Math.max(0, sy + box[2]) - sy;
    const r1 = Math.min(box[3] + 1, height - sy);
    // A stamp up to 32 wide and not cut at the left falls on one or two words
    // of each row of the bitsets: a row with nothing free under its paint costs
    // two reads, and a row whose opaque run lands on empty pixels only has that
    // run copied whole. Other stamps go word by word along their rows.
    const masked = paint !== null && sx >= 0;
    const shift = sx & 31;
    const wx = sx >>> 5;
    const second = wx + 1 < words && shift !== 0;
    const back = 32 - shift;
    for (let r = r0; r < r1; r++) {
      const y = sy + r;
      const rowOut = y * width;
      let todo = 0;
      if (masked) {
        const m = paint[r];
        if (m === 0) continue;
        const w = y * words + wx;
        let lo = ~opaque[w] & (m << shift);
        let hi = second ? ~opaque[w + 1] & (m >>> back) : 0;
        if (lo === 0 && hi === 0) continue;
        const sm = solid[r];
        // (Opaque bits include the padding beyond the width, so a run reaching there is not copied.)
        if (
          sm !== 0 &&
          ((opaque[w] | painted[w]) & (sm << shift)) === 0 &&
          (second ? ((opaque[w + 1] | painted[w + 1]) & (sm >>> back)) === 0 : shift === 0 || sm >>> back === 0)
        ) {
          out32.set(solidRows[r], rowOut + sx + solidFrom[r]);
          const slo = sm << shift;
          opaque[w] |= slo;
          painted[w] |= slo;
          lo &= ~slo;
          if (second) {
            const shi = sm >>> back;
            opaque[w + 1] |= shi;
            painted[w + 1] |= shi;
            hi &= ~shi;
          }
        }
        if (lo !== 0) {
          todoWord[todo] = w;
          todoFree[todo++] = lo;
        }
        if (hi !== 0) {
          todoWord[todo] = w + 1;
          todoFree[todo++] = hi;
        }
      } else {
        const first = spans[2 * r];
        if (first < 0) continue;
        const xa = sx + Math.max(first, -sx);
        const xb = sx + Math.min(spans[2 * r + 1], width - 1 - sx);
        for (let x = xa; x <= xb; ) {
          const bit = x & 31;
          const n = Math.min(32 - bit, xb - x + 1);
          const w = y * words + (x >>> 5);
          const free = ~opaque[w] & ((n === 32 ? -1 : (1 << n) - 1) << bit);
          if (free !== 0) {
            todoWord[todo] = w;
            todoFree[todo++] = free;
          }
          x += n;
        }
      }
      // Pixels without paint yet take the stamp's pixel; the others blend under what they hold.
      const rowSrc = r * size - sx;
      for (let t = 0; t < todo; t++) {
        const w = todoWord[t];
        const base = (w - y * words) << 5;
        const had = painted[w];
        let left = todoFree[t];
        let done = 0;
        let laid = 0;
        while (left !== 0) {
          const low = left & -left;
          left ^= low;
          const px = base + 31 - Math.clz32(low);
          const v = src[rowSrc + px];
          if (v === 0) continue;
          const pixel = (had & low) === 0 ? v : under(out32[rowOut + px], v);
          out32[rowOut + px] = pixel;
          laid |= low;
          if (((pixel >>> ALPHA_SHIFT) & 255) === 255) done |= low;
        }
        opaque[w] |= done;
        painted[w] |= laid;
      }
    }
  }
  if (straight) cover.unpremultiplyPartial(out, width, height);
}

/** A stamp's rows prepared for laying: its pixels as words, and for stamps up to 32 wide the rows as bit masks. */
interface StampRows {
  pixels: Int32Array;
  /** Per row the columns with paint as bits (bit c for column c); null for stamps wider than 32. */
  paint: Int32Array | null;
  /** Per row the bits of its longest run of opaque pixels (0: none), its first column, and those pixels. */
  solid: Int32Array;
  solidFrom: Int32Array;
  solidRows: Int32Array[];
}

function stampRows(stamp: Stamp): StampRows {
  const { size, spans } = stamp;
  const pixels = new Int32Array(stamp.rgba.buffer, stamp.rgba.byteOffset, size * size);
  const solid = new Int32Array(size);
  const solidFrom = new Int32Array(size);
  const solidRows: Int32Array[] = [];
  if (size > 32) return { pixels, paint: null, solid, solidFrom, solidRows };
  const paint = new Int32Array(size);
  for (let r = 0; r < size; r++) {
    solidRows.push(pixels.subarray(0, 0));
    const first = spans[2 * r];
    if (first < 0) continue;
    const n = spans[2 * r + 1] - first + 1;
    paint[r] = (n === 32 ? -1 : (1 << n) - 1) << first;
    let best = 0;
    for (let x = first; x <= spans[2 * r + 1]; ) {
      if (!isOpaque(pixels[r * size + x])) {
        x++;
        continue;
      }
      let end = x;
      while (end + 1 < size && isOpaque(pixels[r * size + end + 1])) end++;
      if (end - x + 1 > best) {
        best = end - x + 1;
        solid[r] = (best === 32 ? -1 : (1 << best) - 1) << x;
        solidFrom[r] = x;
        solidRows[r] = pixels.subarray(r * size + x, r * size + end + 1);
      }
      x = end + 1;
    }
  }
  return { pixels, paint, solid, solidFrom, solidRows };
}

const isOpaque = (pixel: number) => ((pixel >>> ALPHA_SHIFT) & 255) === 255;

/**
 * Premultiplied pixel `v` laid under pixel `d` (d over v), each byte
 * d + round(v × (255 − alpha of d) / 255). Two bytes go through each
 * multiplication (the products stay below 2^16 per byte pair), and no sum
 * carries into the next byte, as a premultiplied colour never exceeds its alpha.
 */
function under(d: number, v: number): number {
  const f = 255 - ((d >>> ALPHA_SHIFT) & 255);
  const even = (Math.imul(v & 0xff00ff, f) + 0x800080) | 0;
  const odd = (Math.imul((v >>> 8) & 0xff00ff, f) + 0x800080) | 0;
  const evenDiv = (((even + ((even >>> 8) & 0xff00ff)) | 0) >>> 8) & 0xff00ff;
  const oddDiv = ((odd + ((odd >>> 8) & 0xff00ff)) | 0) & 0xff00ff00;
  return (d + (evenDiv | oddDiv)) | 0;
}

/**
 * Which pixels are opaque already: one bit a pixel, 32 to a word, rows padded
 * to whole words and the rows to a multiple of eight, the padding set (nothing
 * is ever laid there). A block of 8 × 8 pixels is one byte in each of eight
 * rows; once all eight are full the block is noted, so that a stamp lying on
 * noted blocks only is skipped at the cost of a few reads.
 */
class Coverage {
  readonly words: number;
  /** Pixels that are opaque; and pixels that got any paint. */
  readonly opaque: Int32Array;
  readonly painted: Int32Array;
  private readonly full: Uint8Array;
  private readonly wide: number;
  private readonly width: number;
  private readonly height: number;

  constructor(width: number, height: number) {
    this.width = width;
    this.height = height;
    this.words = (width + 31) >>> 5;
    this.wide = this.words * 4;
    const rows = (height + 7) & ~7;
    this.opaque = new Int32Array(this.words * rows);
    this.painted = new Int32Array(this.words * rows);
    this.full = new Uint8Array(this.wide * (rows >>> 3));
    const tail = width & 31;
    if (tail !== 0) for (let y = 0; y < height; y++) this.opaque[y * this.words + this.words - 1] = -1 << tail;
    this.opaque.fill(-1, height * this.words);
  }

  /** Whether every pixel of the box x0..x1 × y0..y1 (clipped to the buffer) lies in a full block. */
  hides(x0: number, x1: number, y0: number, y1: number): boolean {
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 >= this.width) x1 = this.width - 1;
    if (y1 >= this.height) y1 = this.height - 1;
    if (x0 > x1 || y0 > y1) return false;
    const { wide, full, opaque: bits, words } = this;
    const bx0 = x0 >>> 3;
    const bx1 = x1 >>> 3;
    for (let by = y0 >>> 3, by1 = y1 >>> 3; by <= by1; by++) {
      const row = by * wide;
      for (let bx = bx0; bx <= bx1; bx++) {
        if (full[row + bx] !== 0) continue;
        const shift = (bx & 3) << 3;
        for (let w = (by << 3) * words + (bx >>> 2), end = w + 8 * words; w < end; w += words) {
          if (((bits[w] >>> shift) & 255) !== 255) return false;
        }
        full[row + bx] = 1;
      }
    }
    return true;
  }

  /** Turns the pixels that got paint but are not opaque into straight alpha (the others need nothing). */
  unpremultiplyPartial(data: Uint8ClampedArray, width: number, height: number) {
    const { opaque, painted, words } = this;
    for (let y = 0; y < height; y++) {
      for (let wx = 0; wx < words; wx++) {
        const w = y * words + wx;
        let left = painted[w] & ~opaque[w];
        while (left !== 0) {
          const low = left & -left;
          left ^= low;
          unpremultiplyPixel(data, (y * width + (wx << 5) + 31 - Math.clz32(low)) * 4);
        }
      }
    }
  }
}

/** Turns the rows y0..y1 (columns x0..x1) of a premultiplied buffer into the straight alpha that `putImageData` takes, in place. */
export function unpremultiply(data: Uint8ClampedArray, width: number, x0: number, y0: number, x1: number, y1: number) {
  for (let y = y0; y <= y1; y++) {
    for (let o = (y * width + x0) * 4, end = (y * width + x1) * 4; o <= end; o += 4) {
      unpremultiplyPixel(data, o);
    }
  }
}

function unpremultiplyPixel(data: Uint8ClampedArray, o: number) {
  const a = data[o + 3];
  if (a === 0 || a === 255) return;
  data[o] = ((data[o] * 255 + (a >> 1)) / a) | 0;
  data[o + 1] = ((data[o + 1] * 255 + (a >> 1)) / a) | 0;
  data[o + 2] = ((data[o + 2] * 255 + (a >> 1)) / a) | 0;
}
