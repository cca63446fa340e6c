import { describe, expect, it } from "vitest";
import { layStamps, stampFromPixels, unpremultiply, type Stamp } from "./stampRaster";

// A disc of `size` px in one straight-alpha colour, with a soft one-pixel rim.
function disc(size: number, [r, g, b, a]: [number, number, number, number]): Stamp {
  const px = new Uint8ClampedArray(size * size * 4);
  const c = (size - 1) / 2;
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const d = Math.hypot(x - c, y - c);
      const cover = Math.max(0, Math.min(1, c - d));
      if (cover === 0) continue;
      px.set([r, g, b, Math.round(a * cover)], (y * size + x) * 4);
    }
  }
  return stampFromPixels(size, px);
}

/** Source-over of the stamps in order, in floating point, as straight alpha. */
function reference(width: number, height: number, stamps: Stamp[], xs: number[], ys: number[]): number[] {
  const out = new Float64Array(width * height * 4);
  stamps.forEach((s, k) => {
    for (let r = 0; r < s.size; r++) {
      for (let c = 0; c < s.size; c++) {
        const x = xs[k] + c, y = ys[k] + r;
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        const p = (r * s.size + c) * 4, o = (y * width + x) * 4;
        const sa = s.rgba[p + 3] / 255;
        for (let i = 0; i < 3; i++) out[o + i] = s.rgba[p + i] + out[o + i] * (1 - sa);
        out[o + 3] = s.rgba[p + 3] + out[o + 3] * (1 - sa);
      }
    }
  });
  const straight: number[] = [];
  for (let o = 0; o < out.length; o += 4) {
    const a = out[o + 3];
    straight.push(...[0, 1, 2].map((i) => (a === 0 ? 0 : (out[o + i] * 255) / a)), a);
  }
  return straight;
}

function laid(width: number, height: number, stamps: Stamp[], xs: number[], ys: number[]): Uint8ClampedArray {
  const out = new Uint8ClampedArray(width * height * 4);
  layStamps(out, width, height, stamps.length, stamps, stamps.map((_, k) => k), xs, ys);
  unpremultiply(out, width, 0, 0, width - 1, height - 1);
  return out;
}

describe("laying stamps front to back", () => {
  const opaque = disc(9, [250, 20, 20, 255]);
  const glass = disc(9, [20, 20, 250, 140]);
  const dark = disc(7, [15, 23, 42, 235]);

  it.each([
    ["one over another, partly", [glass, opaque], [4, 8], [4, 6]],
    ["translucent over opaque over translucent", [dark, opaque, glass], [5, 6, 7], [5, 5, 6]],
    ["cut off at every edge", [opaque, glass, dark, opaque], [-4, 16, 8, 8], [8, -3, 17, 8]],
    ["a pile at one spot, then one beside it", [dark, opaque, opaque, glass, dark, opaque], [6, 6, 6, 6, 6, 10], [6, 6, 6, 6, 6, 7]],
  ])("gives source-over in drawing order: %s", (_name, stamps, xs, ys) => {
    const w = 22, h = 20;
    const want = reference(w, h, stamps as Stamp[], xs as number[], ys as number[]);
    const got = laid(w, h, stamps as Stamp[], xs as number[], ys as number[]);
    let worst = 0;
    for (let i = 0; i < want.length; i++) {
      // Colour matters only where something shows.
      if (i % 4 !== 3 && want[i - (i % 4) + 3] < 8) continue;
      worst = Math.max(worst, Math.abs(want[i] - got[i]));
    }
    expect(worst).toBeLessThanOrEqual(2);
  });

  it("skips a stamp hidden under opaque ones without touching what shows", () => {
    // The opaque disc drawn last hides the small dark one under it completely.
    const big = disc(13, [250, 250, 250, 255]);
    const small = disc(5, [15, 23, 42, 255]);
    const alone = laid(20, 20, [big], [3], [3]);
    expect(laid(20, 20, [small, big], [7, 3], [7, 3])).toEqual(alone);
  });
});
