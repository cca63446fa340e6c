// Compositing many small pictures (the cache circles' stamps) into one pixel
// buffer in script. The browser's canvas pays dearly per drawing call here
// (tens of microseconds for each small drawImage, several for each arc), so
// the circles are laid into a buffer that the canvas then takes in one call.
// The stamps are laid front to back ("under" each other): a pixel already
// opaque takes nothing more, and a stamp whose every painted pixel lies on
// opaque ones is skipped whole, which at low zoom is most of them. The result
// is source-over of the stamps in drawing order, to 8-bit rounding.

export interface Stamp {
  /** Edge in device pixels. */
  size: number;
  /** Premultiplied RGBA, row by row. */
  rgba: Uint8ClampedArray;
  /** For each row the first and last column with any paint, or -1, -1. */
  spans: Int16Array;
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
  return { size, rgba, spans };
}

/** x / 255 rounded, exact for 0 ≤ x ≤ 65025. */
function div255(x: number): number {
  const t = x + 128;
  return (t + (t >> 8)) >> 8;
}

/**
 * Lays `count` stamps into the premultiplied buffer `out` (width × height,
 * cleared by the caller): stamp `stampOf(k)` with its top left corner at
 * (`xOf(k)`, `yOf(k)`), k = 0 at the bottom. Parts outside the buffer are cut off.
 */
export function layStamps(
  out: Uint8ClampedArray,
  width: number,
  height: number,
  count: number,
  stampOf: (k: number) => Stamp,
  xOf: (k: number) => number,
  yOf: (k: number) => number,
) {
  const words = (width + 31) >>> 5;
  const opaque = new Uint32Array(words * height);
  for (let k = count - 1; k >= 0; k--) {
    const stamp = stampOf(k);
    const sx = xOf(k);
    const sy = yOf(k);
    const { size, rgba, spans } = stamp;
    if (sx >= width || sy >= height || sx + size <= 0 || sy + size <= 0) continue;
    const r0 = Math.max(0, -sy);
    const r1 = Math.min(size, height - sy);
    if (coveredAlready(opaque, words, width, spans, sx, sy, r0, r1)) continue;
    for (let r = r0; r < r1; r++) {
      const first = spans[2 * r];
      if (first < 0) continue;
      const y = sy + r;
      const c0 = Math.max(first, -sx);
      const c1 = Math.min(spans[2 * r + 1], width - 1 - sx);
      for (let c = c0; c <= c1; c++) {
        const x = sx + c;
        const o = (y * width + x) * 4;
        const da = out[o + 3];
        if (da === 255) continue;
        const p = (r * size + c) * 4;
        const sa = rgba[p + 3];
        if (sa === 0) continue;
        const f = 255 - da;
        out[o] += div255(rgba[p] * f);
        out[o + 1] += div255(rgba[p + 1] * f);
        out[o + 2] += div255(rgba[p + 2] * f);
        const a = da + div255(sa * f);
        out[o + 3] = a;
        if (a >= 255) opaque[y * words + (x >>> 5)] |= 1 << (x & 31);
      }
    }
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
