import { describe, expect, it } from "vitest";
import { hasMapCoords } from "./location";

describe("hasMapCoords", () => {
  it.each([
    [50, 8, true],
    [0.0001, 0, true],
    [0.000009, 0.000009, true],
    [0.000001, -0.000001, false],
    [0, 0, false],
    [Number.NaN, 8, false],
    [50, Number.POSITIVE_INFINITY, false],
    [-90, 180, true],
  ])("(%f, %f) → %s", (lat, lon, located) => {
    expect(hasMapCoords({ lat, lon })).toBe(located);
  });
});
