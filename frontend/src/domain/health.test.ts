import { describe, expect, it } from "vitest";
import { analyzeCacheHealth, hasMissingCoords, isLongUnfound } from "./health";
import { testCache } from "./testCache";

const now = Date.UTC(2024, 5, 1);
const thresholds = { dnfMinCount: 2, unfoundDays: 365, staleDays: 180 };

describe("isLongUnfound and hasMissingCoords", () => {
  it.each([
    [{ lastFoundDate: null, logCount: 0 }, false],
    [{ lastFoundDate: null, logCount: 1 }, true],
    [{ lastFoundDate: "2023-06-03", logCount: 5 }, false],
    [{ lastFoundDate: "2023-06-02", logCount: 5 }, true], // 365 days across 29 February
    [{ lastFoundDate: "unbekannt", logCount: 5 }, false],
  ])("isLongUnfound(%j) = %s", (c, expected) => {
    expect(isLongUnfound(c, 365, now)).toBe(expected);
  });

  it.each([
    [0, 0, true],
    [0.000001, 0, true],
    [0.0000009, 0.0000009, true],
    [0.000009, 0.000009, false],
    [91, 0, true],
    [0, -181, true],
    [Number.NaN, 8, true],
    [0.0001, 0, false],
    [50, 8, false],
  ])("hasMissingCoords(%f, %f) = %s", (lat, lon, missing) => {
    expect(hasMissingCoords({ lat, lon })).toBe(missing);
  });
});

describe("analyzeCacheHealth", () => {
  it("an empty list has no issues", () => {
    const r = analyzeCacheHealth([], thresholds, now);
    expect(r.totalAnalyzed).toBe(0);
    expect(r.totalIssueCaches).toBe(0);
    expect(r.duplicateCoords).toEqual([]);
  });

  it("files each cache into every list it meets and counts it once", () => {
    const caches = [
      testCache({ gcCode: "GCB", consecutiveDnfCount: 2, logCount: 3, importedAt: "2024-05-30" }),
      testCache({ gcCode: "GCA", consecutiveDnfCount: 4, hasNeedsMaintenance: true, logCount: 4, importedAt: "2023-01-01", lat: 50.000001 }),
      testCache({ gcCode: "GCC", consecutiveDnfCount: 2, archived: true, available: false, logCount: 1, importedAt: "2024-05-30", lat: 0, lon: 0, cacheType: "Lab Cache" }),
      testCache({ gcCode: "GCD", available: false, logCount: 0, importedAt: "2024-05-30", lat: 51 }),
    ];
    const r = analyzeCacheHealth(caches, thresholds, now);
    expect(r.dnfWarning.map((c) => c.gcCode)).toEqual(["GCA", "GCB", "GCC"]);
    expect(r.needsMaintenance.map((c) => c.gcCode)).toEqual(["GCA"]);
    expect(r.longUnfound.map((c) => c.gcCode)).toEqual(["GCB", "GCA"]); // never found, logs exist
    expect(r.staleData.map((c) => c.gcCode)).toEqual(["GCA"]);
    expect(r.archivedUnfound.map((c) => c.gcCode)).toEqual(["GCC"]);
    expect(r.disabledUnfound.map((c) => c.gcCode)).toEqual(["GCD"]);
    expect(r.missingCoords.map((c) => c.gcCode)).toEqual(["GCC"]);
    expect(r.noLogs.map((c) => c.gcCode)).toEqual(["GCD"]);
    expect(r.duplicateCoords).toHaveLength(1);
    expect(r.duplicateCoords[0].key).toBe("50.00000,8.00000");
    expect(r.duplicateCoords[0].lat).toBe(50);
    expect(r.duplicateCoords[0].caches.map((c) => c.gcCode)).toEqual(["GCB", "GCA"]);
    expect(r.totalIssueCaches).toBe(4);
  });

  it("sorts the long-unfound list by last find, never-found first, and larger duplicate groups first", () => {
    const caches = [
      testCache({ gcCode: "GC1", lastFoundDate: "2020-01-01", logCount: 2, lat: 1, lon: 1 }),
      testCache({ gcCode: "GC2", lastFoundDate: null, logCount: 2, lat: 2, lon: 2 }),
      testCache({ gcCode: "GC3", lastFoundDate: "2019-01-01", logCount: 2, lat: 2, lon: 2 }),
      testCache({ gcCode: "GC4", lat: 1, lon: 1 }),
      testCache({ gcCode: "GC5", lat: 2, lon: 2 }),
    ];
    const r = analyzeCacheHealth(caches, thresholds, now);
    expect(r.longUnfound.map((c) => c.gcCode)).toEqual(["GC2", "GC3", "GC1"]);
    expect(r.duplicateCoords.map((g) => g.caches.length)).toEqual([3, 2]);
  });
});
