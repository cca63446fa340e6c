import { describe, expect, it } from "vitest";
import { compassPoint, haversineKm, initialBearing } from "./geo";
import { formatBearing, formatDistance, formatElevation, formatRating } from "./numbers";

describe("haversineKm and initialBearing", () => {
  it.each([
    // one degree of latitude on the mean sphere
    [0, 0, 1, 0, 111.195, 0],
    [0, 0, 0, 1, 111.195, 90],
    [1, 0, 0, 0, 111.195, 180],
    [0, 1, 0, 0, 111.195, 270],
    [50, 8, 50, 8, 0, 0],
  ])("(%f,%f) → (%f,%f): %f km, %f°", (lat1, lon1, lat2, lon2, km, deg) => {
    expect(haversineKm(lat1, lon1, lat2, lon2)).toBeCloseTo(km, 2);
    expect(initialBearing(lat1, lon1, lat2, lon2)).toBeCloseTo(deg, 6);
  });
});

describe("compassPoint", () => {
  it.each([
    [0, "de", "N"],
    [22.5, "en", "NE"],
    [22.4, "en", "N"],
    [90, "de", "O"],
    [135, "de", "SO"],
    [-45, "en", "NW"],
    [359, "en", "N"],
    [720 + 180, "de", "S"],
  ])("%f° in %s is %s", (deg, lang, name) => {
    expect(compassPoint(deg, lang)).toBe(name);
  });
});

describe("number texts", () => {
  it.each([
    [3, "3.0"],
    [2.5, "2.5"],
    [1.75, "1.75"],
    [null, "–"],
    [Number.NaN, "–"],
  ])("formatRating(%s) = %s", (v, text) => {
    expect(formatRating(v)).toBe(text);
  });

  it.each([
    [12.345, "de", "12,3 km"],
    [12.345, "en", "12.3 km"],
    [150.6, "en", "151 km"],
    [0.9996, "de", "1000 m"],
    [0.25, "en", "250 m"],
    [99.96, "en", "100.0 km"],
    [0, "en", "0 m"],
    [-1, "de", "–"],
    [Number.POSITIVE_INFINITY, "de", "–"],
  ])("formatDistance(%f, %s) = %s", (km, lang, text) => {
    expect(formatDistance(km, lang)).toBe(text);
  });

  it.each([
    [-45, "de", "NW 315°"],
    [22.5, "en", "NE 23°"],
    [359.6, "en", "N 0°"],
    [Number.NaN, "en", "–"],
  ])("formatBearing(%f, %s) = %s", (deg, lang, text) => {
    expect(formatBearing(deg, lang)).toBe(text);
  });

  it.each([
    [1234.4, "de", "1.234 m"],
    [1234.5, "en", "1,235 m"],
    [-2.5, "en", "-2 m"],
    [null, "de", "–"],
    [Number.NaN, "de", "–"],
  ])("formatElevation(%s, %s) = %s", (m, lang, text) => {
    expect(formatElevation(m, lang)).toBe(text);
  });
});
