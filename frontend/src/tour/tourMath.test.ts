import { describe, expect, it } from "vitest";
import { formatDuration, openingTourCodes, optimizeTour, tourFileBaseName, tourLegs, tourLengthKm, FILTER_LOAD_LIMIT } from "./tourMath";

const p = (lat: number, lon: number, id = `${lat},${lon}`) => ({ lat, lon, id });
const ids = (list: Array<{ id: string }>) => list.map((s) => s.id);

describe("tourLegs", () => {
  const a = p(50, 8);
  const b = p(50.01, 8);
  it("counts the leg from the start point and the running total", () => {
    const legs = tourLegs([a, b], p(49.99, 8), false);
    expect(legs.stops[0].legKm).toBeCloseTo(1.112, 2);
    expect(legs.stops[1].cumulativeKm).toBeCloseTo(2.224, 2);
    expect(legs.stops[1].bearingDeg).toBeCloseTo(0, 6);
    expect(legs.returnLegKm).toBeNull();
    expect(legs.totalKm).toBeCloseTo(tourLengthKm([a, b], p(49.99, 8), false), 12);
  });

  it("without a start point the first stop has no leg", () => {
    const legs = tourLegs([a, b], null, false);
    expect(legs.stops[0]).toMatchObject({ legKm: null, bearingDeg: null, cumulativeKm: 0 });
  });

  it("a round trip of one stop returns only to a start point", () => {
    expect(tourLegs([a], null, true).returnLegKm).toBeNull();
    expect(tourLegs([a], p(50.01, 8), true).returnLegKm).toBeCloseTo(1.112, 2);
    expect(tourLegs([a, b], null, true).returnBearingDeg).toBeCloseTo(180, 6);
    expect(tourLengthKm([], null, true)).toBe(0);
  });

  it("walks 4.5 km/h on paths 1.25 times as long", () => {
    expect(tourLegs([p(0, 0), p(0, 0.0809)], null, false).walkMinutes).toBe(Math.round((tourLengthKm([p(0, 0), p(0, 0.0809)], null, false) * 1.25 / 4.5) * 60));
  });
});

describe("optimizeTour", () => {
  const square = [p(0, 0, "A"), p(0.01, 0.01, "C"), p(0, 0.01, "B"), p(0.01, 0, "D")];

  it("a round trip over a square goes around it, never longer than nearest neighbour", () => {
    const r = optimizeTour(square, { startPoint: null, roundTrip: true, keepFirstFixed: false });
    const side = tourLengthKm([p(0, 0), p(0, 0.01)], null, false);
    expect(r.afterKm).toBeCloseTo(4 * side, 2);
    expect(r.afterKm).toBeLessThanOrEqual(r.beforeKm);
  });

  it("keeps the first stop with '1. Stopp fix'", () => {
    const stops = [p(0, 0.05, "F"), p(0, 0, "A"), p(0, 0.01, "B"), p(0, 0.02, "C"), p(0, 0.03, "D")];
    const r = optimizeTour(stops, { startPoint: p(0, -1), roundTrip: false, keepFirstFixed: true });
    expect(r.stops[0].id).toBe("F");
  });

  it("never reverses a whole open tour without start point", () => {
    const line = [p(0, 0, "A"), p(0, 0.01, "B"), p(0, 0.02, "C"), p(0, 0.03, "D")];
    expect(ids(optimizeTour(line, { startPoint: null, roundTrip: false, keepFirstFixed: false }).stops)).toEqual(["A", "B", "C", "D"]);
  });

  it("three stops take the nearest-neighbour order only; two stay as they are", () => {
    const three = [p(0, 0, "A"), p(0, 0.03, "C"), p(0, 0.01, "B")];
    expect(ids(optimizeTour(three, { startPoint: null, roundTrip: false, keepFirstFixed: false }).stops)).toEqual(["A", "B", "C"]);
    const two = optimizeTour([p(0, 0.03, "C"), p(0, 0, "A")], { startPoint: p(0, 0), roundTrip: false, keepFirstFixed: false });
    expect(two).toMatchObject({ savedKm: 0 });
    expect(ids(two.stops)).toEqual(["C", "A"]);
  });

  it("starts at the stop nearest to the start point", () => {
    const r = optimizeTour([p(0, 0.03, "C"), p(0, 0.01, "B"), p(0, 0.02, "X")], { startPoint: p(0, 0), roundTrip: false, keepFirstFixed: false });
    expect(ids(r.stops)).toEqual(["B", "X", "C"]);
    expect(r.savedKm).toBeCloseTo(r.beforeKm - r.afterKm, 12);
  });

  it("reports a tiny saving as such (the dialog shows none below 10 m)", () => {
    const r = optimizeTour([p(0, 0, "A"), p(0, 0.00009, "B"), p(0, 0.00004, "C")], { startPoint: null, roundTrip: false, keepFirstFixed: false });
    expect(r.savedKm).toBeLessThan(0.01);
  });
});

describe("texts and the opening rule", () => {
  it.each([
    [0, "de", "< 1 min"],
    [Number.NaN, "en", "< 1 min"],
    [45, "de", "45 min"],
    [150, "de", "2 Std. 30 min"],
    [150, "en", "2h 30m"],
  ])("%d minutes in %s: %s", (m, lang, text) => expect(formatDuration(m, lang)).toBe(text));

  it("9 km walk 2 h 30 min", () => {
    expect(formatDuration(Math.round(((9 * 1.25) / 4.5) * 60), "de")).toBe("2 Std. 30 min");
  });

  it.each([
    ["Harz: Tag 1/2", "Harz_Tag_1_2"],
    ["  a <b> c  ", "a_b_c"],
    ["***", "_"],
    ["   ", "geocaching_tour"],
  ])("file name of %j is %j", (name, base) => expect(tourFileBaseName(name)).toBe(base));

  it("opens with the checked codes by the rule", () => {
    const filtered = Array.from({ length: 350 }, (_, i) => `GC${i}`);
    expect(openingTourCodes(["GCX"], ["GC1"], filtered)).toEqual(["GC1", "GCX"]);
    expect(openingTourCodes(["GC1"], ["GC1"], filtered)).toEqual(["GC1"]);
    expect(openingTourCodes(["GCA", "GCB"], ["GC1"], filtered)).toEqual(["GCA", "GCB"]);
    expect(openingTourCodes([], ["GC1"], filtered)).toEqual(["GC1"]);
    expect(openingTourCodes([], [], filtered)).toHaveLength(50);
    expect(filtered.slice(0, FILTER_LOAD_LIMIT)).toHaveLength(200);
  });
});
