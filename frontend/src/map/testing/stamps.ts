// Small stamps for the laying tests, and a seeded random source for their piles.
import { stampFromPixels, type Stamp } from "../stampRaster";

// A disc of `size` px in one straight-alpha colour, with a soft one-pixel rim.
export function disc(size: number, [r, g, b, a]: [number, number, number, number]): Stamp {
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

/** Small deterministic random numbers, so that a failing pile can be laid again. */
export function randomSource(seed: number) {
  let state = seed >>> 0;
  return (n: number) => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state % n;
  };
}

// A ring stamp: paint with a hole of nothing inside its rows, and an opaque
// rim broken into dashes, like a disabled cache's outline.
export function dashedRing(size: number, rgba: [number, number, number, number]): Stamp {
  const px = new Uint8ClampedArray(size * size * 4);
  const c = (size - 1) / 2;
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const d = Math.hypot(x - c, y - c);
      if (d > c || d < c - 3 || Math.floor(Math.atan2(y - c, x - c) * 3) % 2 === 0) continue;
      px.set(rgba, (y * size + x) * 4);
    }
  }
  return stampFromPixels(size, px);
}
