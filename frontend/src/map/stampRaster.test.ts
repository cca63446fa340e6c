import { describe, expect, it } from "vitest";
import { layStamps, unpremultiply, type Stamp } from "./stampRaster";
import { dashedRing, disc, randomSource } from "./testing/stamps";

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

/** Laying by the plain rule, pixel by pixel: front to back, each pixel takes what lies under it until it is opaque. */
function plainLaying(width: number, height: number, stamps: Stamp[], xs: number[], ys: number[]): Uint8ClampedArray {
  const out = new Uint8ClampedArray(width * height * 4);
  for (let k = stamps.length - 1; k >= 0; k--) {
    const s = stamps[k];
    for (let r = 0; r < s.size; r++) {
      for (let c = 0; c < s.size; c++) {
        const x = xs[k] + c, y = ys[k] + r;
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        const p = (r * s.size + c) * 4, o = (y * width + x) * 4;
        const left = 255 - out[o + 3];
        for (let i = 0; i < 4; i++) out[o + i] += Math.round((s.rgba[p + i] * left) / 255);
      }
    }
  }
  for (let o = 0; o < out.length; o += 4) {
    const a = out[o + 3];
    if (a === 0 || a === 255) continue;
    for (let i = 0; i < 3; i++) out[o + i] = Math.floor((out[o + i] * 255 + (a >> 1)) / a);
  }
  return out;
}

describe("laying stamps, every shortcut against the plain rule", () => {
  const looks = [
    disc(24, [250, 20, 20, 255]),
    disc(24, [15, 23, 42, 235]),
    disc(19, [20, 200, 250, 230]),
    disc(9, [240, 240, 240, 255]),
    dashedRing(24, [245, 158, 11, 255]),
    disc(40, [120, 60, 200, 255]),
    // Every colour byte as high as its alpha: the blend's sums at their largest.
    disc(17, [255, 255, 255, 190]),
  ];

  it.each([
    ["spread over a buffer not a multiple of 32 wide", 101, 77, 60, 1],
    ["piled on a few spots", 70, 45, 200, 2],
    ["reaching over every edge", 64, 40, 80, 3],
    ["one row of blocks", 50, 6, 40, 4],
  ])("gives the same bytes: %s", (_name, width, height, count, seed) => {
    const random = randomSource(seed);
    const spots = [...Array(6)].map(() => [random(width + 40) - 30, random(height + 40) - 30]);
    const stamps: Stamp[] = [], xs: number[] = [], ys: number[] = [];
    for (let k = 0; k < count; k++) {
      const stamp = looks[random(looks.length)];
      const [x, y] = count > 100 ? spots[random(spots.length)] : [random(width + stamp.size) - stamp.size, random(height + stamp.size) - stamp.size];
      stamps.push(stamp);
      xs.push(x + (count > 100 ? random(5) : 0));
      ys.push(y + (count > 100 ? random(5) : 0));
    }
    const want = plainLaying(width, height, stamps, xs, ys);
    const straight = new Uint8ClampedArray(width * height * 4);
    layStamps(straight, width, height, count, stamps, stamps.map((_, k) => k), xs, ys, true);
    expect(straight).toEqual(want);
    expect(laid(width, height, stamps, xs, ys)).toEqual(want);
  });
});

