import { describe, expect, it } from "vitest";
import { newDefaultFilter, type FilterState } from "./filterState";
import { radiusOverlayOf } from "./radiusOverlay";

const home = { lat: 50.1, lon: 8.6 };
const filter = (patch: Partial<FilterState>): FilterState => ({ ...newDefaultFilter(), ...patch });

describe("radiusOverlayOf", () => {
  it.each<[string, Partial<FilterState>, string, string]>([
    ["both bounds", { minDistanceKm: 2, maxDistanceKm: 10 }, "de", "2,0 km – 10,0 km"],
    ["only the maximum", { maxDistanceKm: 0.5 }, "de", "≤ 500 m"],
    ["only the minimum", { minDistanceKm: 150 }, "en", "≥ 150 km"],
    ["a zero maximum", { maxDistanceKm: 0 }, "en", "≤ 0 m"],
  ])("labels %s", (_name, patch, lang, label) => {
    const o = radiusOverlayOf(filter(patch), home, lang);
    expect(o).toEqual({
      lat: home.lat,
      lon: home.lon,
      minKm: patch.minDistanceKm ?? null,
      maxKm: patch.maxDistanceKm ?? null,
      isCustom: false,
      label,
    });
  });

  it("is drawn around a custom centre, not home, and says so", () => {
    const o = radiusOverlayOf(
      filter({ maxDistanceKm: 5, distanceCenterMode: "custom", distanceCenterLat: 47.5, distanceCenterLon: 9.75 }),
      home,
      "en",
    );
    expect(o).toMatchObject({ lat: 47.5, lon: 9.75, isCustom: true, label: "≤ 5.0 km" });
  });

  it.each([
    ["no distance filter", filter({}), home],
    ["home mode without home coordinates", filter({ maxDistanceKm: 5 }), null],
    ["custom mode without valid coordinates", filter({ maxDistanceKm: 5, distanceCenterMode: "custom", distanceCenterLat: null, distanceCenterLon: 9 }), home],
  ])("is null with %s", (_name, f, h) => {
    expect(radiusOverlayOf(f, h, "de")).toBeNull();
  });
});
