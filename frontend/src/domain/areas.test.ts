import { describe, expect, it } from "vitest";
import { clusterByGrid, isInMapArea, pointInPolygon, type MapArea } from "./areas";

const square = [
  { lat: 0, lon: 0 },
  { lat: 0, lon: 10 },
  { lat: 10, lon: 10 },
  { lat: 10, lon: 0 },
];

describe("isInMapArea", () => {
  it.each<[MapArea, number, number, boolean]>([
    [{ kind: "rect", south: 10, west: 0, north: 0, east: 10 }, 5, 5, true], // south above north still works
    [{ kind: "rect", south: 0, west: 0, north: 10, east: 10 }, 10, 10, true], // bounds included
    [{ kind: "rect", south: 0, west: 0, north: 10, east: 10 }, 10.1, 5, false],
    [{ kind: "circle", lat: 0, lon: 0, radiusKm: 112 }, 1, 0, true],
    [{ kind: "circle", lat: 0, lon: 0, radiusKm: 111 }, 1, 0, false],
    [{ kind: "polygon", points: square }, 5, 5, true],
    [{ kind: "polygon", points: square }, 15, 5, false],
    [{ kind: "polygon", points: square.slice(0, 2) }, 0, 5, false],
    [{ kind: "rect", south: 0, west: 0, north: 10, east: 10 }, Number.NaN, 5, false],
  ])("%j contains (%f, %f): %s", (area, lat, lon, inside) => {
    expect(isInMapArea(lat, lon, area)).toBe(inside);
  });

  it("a concave polygon leaves its notch out", () => {
    const u = [
      { lat: 0, lon: 0 },
      { lat: 0, lon: 3 },
      { lat: 3, lon: 3 },
      { lat: 3, lon: 2 },
      { lat: 1, lon: 2 },
      { lat: 1, lon: 1 },
      { lat: 3, lon: 1 },
      { lat: 3, lon: 0 },
    ];
    expect(pointInPolygon(2, 1.5, u)).toBe(false);
    expect(pointInPolygon(2, 0.5, u)).toBe(true);
  });
});

describe("clusterByGrid", () => {
  it("groups by cell in order of first occurrence and averages the members", () => {
    const items = [
      { id: "a", lat: 1, lon: 1 },
      { id: "b", lat: 100, lon: 100 },
      { id: "c", lat: 3, lon: 5 },
      { id: "d", lat: Number.NaN, lon: 0 },
    ];
    const clusters = clusterByGrid(items, (lat, lon) => ({ x: lon, y: lat }), 56);
    expect(clusters.map((c) => c.caches.map((i) => i.id))).toEqual([["a", "c"], ["b"]]);
    expect(clusters[0].lat).toBe(2);
    expect(clusters[0].lon).toBe(3);
  });
});
