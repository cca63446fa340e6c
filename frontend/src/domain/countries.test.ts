import { describe, expect, it } from "vitest";
import {
  aggregateCountryFinds,
  buildCountryShapes,
  choroplethLevel,
  countryKeyFromName,
  equalEarthProject,
  europeAzimuthalProject,
  isEuropeanCountryKey,
  loadCountryShapes,
  matchCountryKey,
  normalizeCountryName,
  ringToSvgPath,
} from "./countries";

const square = (lon: number, lat: number) => [[[lon, lat], [lon + 1, lat], [lon + 1, lat + 1], [lon, lat]]];

describe("outlines from atlas features", () => {
  const shapes = buildCountryShapes([
    { id: "010", properties: { name: "Somewhere" }, geometry: { type: "Polygon", coordinates: square(0, -80) } },
    { id: "999", properties: { name: "Antarctica" }, geometry: { type: "Polygon", coordinates: square(0, -80) } },
    { id: "111", properties: {}, geometry: { type: "Polygon", coordinates: square(0, 0) } },
    { id: "112", properties: { name: "Belarus" }, geometry: { type: "Point", coordinates: [27, 53] } },
    { properties: { name: "N. Cyprus" }, geometry: { type: "Polygon", coordinates: square(33, 35) } },
    {
      id: "250",
      properties: { name: "France" },
      geometry: { type: "MultiPolygon", coordinates: [square(-53, 4), square(2, 46), square(9, 42)] },
    },
    { id: "276", properties: { name: "Germany" }, geometry: { type: "Polygon", coordinates: square(10, 51) } },
  ]);
  const byKey = new Map(shapes.shapes.map((s) => [s.key, s]));

  it("skips Antarctica, id 010, nameless features and other geometry", () => {
    expect([...byKey.keys()].sort()).toEqual(["250", "254", "276", "n_cyprus"]);
  });

  it("splits French Guiana from France: its own key, not European, no Europe path", () => {
    const guiana = byKey.get("254")!;
    expect(guiana).toMatchObject({ nameEn: "French Guiana", nameDe: "Französisch-Guayana", isEurope: false, pathEurope: "" });
    expect(guiana.pathWorld).not.toBe("");
    const france = byKey.get("250")!;
    expect(france).toMatchObject({ nameDe: "Frankreich", isEurope: true });
    expect(france.pathWorld.match(/M/g)).toHaveLength(2);
    expect(france.pathEurope.match(/M/g)).toHaveLength(2);
    expect(isEuropeanCountryKey("254")).toBe(false);
    expect(shapes.aliases.get("french guiana")).toBe("254");
  });

  it("keys a feature without id by its name and counts European shapes plus micro-states", () => {
    expect(byKey.get("n_cyprus")!.nameDe).toBe("Nordzypern");
    expect(shapes.totalEuropeCount).toBe(2 + 12);
    expect(shapes.microstates).toHaveLength(12);
    expect(shapes.microstates.find((m) => m.key === "VAT")!.nameDe).toBe("Vatikanstadt");
  });
});

describe("the bundled atlas", () => {
  it("is decoded once and holds Germany, France, French Guiana and no Antarctica", () => {
    const a = loadCountryShapes();
    expect(loadCountryShapes()).toBe(a);
    const keys = new Set(a.shapes.map((s) => s.key));
    for (const k of ["276", "250", "254", "kosovo", "n_cyprus"]) expect(keys.has(k)).toBe(true);
    expect(keys.has("010")).toBe(false);
    expect(a.shapes.find((s) => s.key === "276")!.nameDe).toBe("Deutschland");
    expect(a.shapes.find((s) => s.key === "840")!.pathEurope).toBe("");
  });
});

describe("country names", () => {
  it.each([
    ["  Österreich ", "osterreich", "040"],
    ["Großbritannien", "grossbritannien", "826"],
    ["Bosnia and Herz.", "bosnia and herz", "070"],
    ["Türkiye", "turkiye", "792"],
    ["Fürstentum Liechtenstein", "furstentum liechtenstein", "LIE"],
    ["Åland", "aland", "ALA"],
    ["United States", "united states", "840"],
    ["Czech Republic", "czech republic", "203"],
    ["Svalbard and Jan Mayen", "svalbard and jan mayen", "578"],
    ["Nowhere-Land", "nowhere land", null],
    ["---", "", null],
  ])("%j → %j → %s", (text, normal, key) => {
    expect(normalizeCountryName(text)).toBe(normal);
    expect(matchCountryKey(text)).toBe(key);
  });

  it("keys from names join words by underscores", () => {
    expect(countryKeyFromName(" N.  Cyprus ")).toBe("n_cyprus");
  });
});

describe("aggregation", () => {
  it("adds Deutschland and Germany under one key with the larger text as rawName", () => {
    const agg = aggregateCountryFinds([
      { country: "Deutschland", count: 3, pct: 30, stateCount: 2 },
      { country: "Germany", count: 5, pct: 50, stateCount: 1 },
      { country: "Malta", count: 1, pct: 10, stateCount: 0 },
      { country: "Japan", count: 1, pct: 10, stateCount: 0 },
      { country: "Atlantis", count: 9, pct: 90, stateCount: 0 },
    ]);
    expect(agg.byKey.get("276")).toEqual({ key: "276", rawName: "Germany", count: 8, pct: 80, stateCount: 3 });
    expect(agg.byKey.has("atlantis")).toBe(false);
    expect(agg).toMatchObject({ worldFoundCount: 3, europeFoundCount: 2, maxWorldCount: 8, maxEuropeCount: 8, hasEuropeanFinds: true });
  });

  it("keeps the first text on a tie", () => {
    const agg = aggregateCountryFinds([
      { country: "Deutschland", count: 2, pct: 50, stateCount: 0 },
      { country: "Germany", count: 2, pct: 50, stateCount: 0 },
    ]);
    expect(agg.byKey.get("276")!.rawName).toBe("Deutschland");
  });
});

describe("projections and paths", () => {
  it("centre points land where the view boxes put them", () => {
    expect(equalEarthProject(0, 0)).toEqual({ x: 480, y: 242 });
    const e = europeAzimuthalProject(54, 15);
    expect(e.x).toBeCloseTo(390, 9);
    expect(e.y).toBeCloseTo(270, 9);
    expect(equalEarthProject(90, 0).y).toBeCloseTo(equalEarthProject(89.9, 0).y, 9);
  });

  it("breaks a ring at the antimeridian and closes it", () => {
    const identity = (lat: number, lon: number) => ({ x: lon, y: lat });
    expect(ringToSvgPath([[179, 1], [-179, 2], [-178, 3]], identity)).toBe("M179.0 1.0M-179.0 2.0L-178.0 3.0Z");
    expect(ringToSvgPath([[1, 1]], identity)).toBe("");
  });
});

describe("choroplethLevel", () => {
  it.each([
    [0, 10, 0],
    [1, 1, 4],
    [1, 1000, 1],
    [5, 100, 2],
    [20, 100, 3],
    [80, 100, 4],
  ])("count %d of largest %d → %d", (count, largest, level) => {
    expect(choroplethLevel(count, largest)).toBe(level);
  });
});
