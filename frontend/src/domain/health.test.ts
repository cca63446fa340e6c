import { describe, expect, it } from "vitest";
import { analyzeCacheHealth, fiveDecimalCode, hasMissingCoords, isLongUnfound } from "./health";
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

describe("analyzeCacheHealth edge cases (now 2024-06-01, thresholds 2 / 365 / 180)", () => {
  type Lists = "dnfWarning" | "needsMaintenance" | "longUnfound" | "staleData" | "archivedUnfound" | "disabledUnfound" | "missingCoords" | "noLogs";
  const LISTS: Lists[] = ["dnfWarning", "needsMaintenance", "longUnfound", "staleData", "archivedUnfound", "disabledUnfound", "missingCoords", "noLogs"];
  // A found, active cache with logs, imported yesterday: in no list unless the row changes it.
  const base = { found: true, logCount: 2, lastFoundDate: "2024-05-01", importedAt: "2024-05-31 10:00:00", lat: 50, lon: 8 };
  it.each<[string, Partial<Parameters<typeof testCache>[0]>, Lists[], number]>([
    ["0.000009 / 0.000009 is a position (unlocated means within 1e-6)", { lat: 0.000009, lon: 0.000009 }, [], 0],
    ["0 / 10 is a position", { lat: 0, lon: 10 }, [], 0],
    ["latitude 90 is valid", { lat: 90 }, [], 0],
    ["latitude 90.0001 is invalid", { lat: 90.0001 }, ["missingCoords"], 1],
    ["a find exactly 365 UTC days ago is long unfound", { lastFoundDate: "2023-06-02" }, ["longUnfound"], 1],
    ["a find 364 days ago is not", { lastFoundDate: "2023-06-03" }, [], 0],
    ["a find with a time counts from its date", { lastFoundDate: "2023-06-02 23:59:59" }, ["longUnfound"], 1],
    ["05.01.2024 is unreadable: not long unfound", { lastFoundDate: "05.01.2024" }, [], 0],
    ["a future find counts as 0 days", { lastFoundDate: "2030-01-01" }, [], 0],
    ["never found without logs is not long unfound", { found: false, lastFoundDate: null, logCount: 0 }, ["noLogs"], 0],
    ["never found with 3 logs is long unfound when active", { found: false, lastFoundDate: null, logCount: 3 }, ["longUnfound"], 1],
    ["a disabled cache is never long unfound", { found: true, available: false, lastFoundDate: null, logCount: 3 }, [], 0],
    ["imported 180 days ago, late in the day, is stale", { importedAt: "2023-12-04 23:59:00" }, ["staleData"], 1],
    ["imported 179 days ago is not", { importedAt: "2023-12-05" }, [], 0],
    ["an unreadable import date is not stale", { importedAt: "gestern" }, [], 0],
    ["a streak of exactly the threshold is a DNF warning", { consecutiveDnfCount: 2 }, ["dnfWarning"], 1],
    [
      "archived, unfound, without logs at 0/0 counts once",
      { archived: true, available: false, found: false, lastFoundDate: null, logCount: 0, lat: 0, lon: 0 },
      ["archivedUnfound", "missingCoords", "noLogs"],
      1,
    ],
    ["disabled and unfound", { available: false, found: false }, ["disabledUnfound"], 1],
  ])("%s", (_name, patch, lists, issues) => {
    const r = analyzeCacheHealth([testCache({ ...base, ...patch })], thresholds, now);
    expect(LISTS.filter((l) => r[l].length > 0)).toEqual(lists);
    expect(r.totalIssueCaches).toBe(issues);
  });

  it.each([
    [51.123449, 51.123451, 1],
    [51.123444, 51.123456, 0],
  ])("caches at %f and %f form %i duplicate groups", (a, b, groups) => {
    const r = analyzeCacheHealth([testCache({ gcCode: "GC1", lat: a, lon: 9 }), testCache({ gcCode: "GC2", lat: b, lon: 9 })], thresholds, now);
    expect(r.duplicateCoords).toHaveLength(groups);
    if (groups) expect(r.duplicateCoords[0].key).toBe("51.12345,9.00000");
  });
});

describe("fiveDecimalCode", () => {
  // Codes are equal exactly when the five-decimal texts are.
  const asText = (x: number) => x.toFixed(5);
  it.each([
    [51.123449, 51.123451],
    [51.123444, 51.123456],
    [0.000004, -0.000004],
    [-0.000004, -0.000001],
    [-0.000005, -0.000006],
    [10.000005, 10.0000049999],
    [-179.999995, -179.99999],
    [1.005, 1.00500000001],
  ])("%f and %f share a code exactly when they share a text", (a, b) => {
    expect(fiveDecimalCode(a) === fiveDecimalCode(b)).toBe(asText(a) === asText(b));
  });

  it("agrees with the text on many values near rounding boundaries", () => {
    let seed = 7;
    const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
    for (let i = 0; i < 20_000; i++) {
      const base = Math.round((random() - 0.5) * 360 * 1e5) / 1e5;
      for (const x of [base, base + 5e-6, base - 5e-6, base + 4.9999e-6, (random() - 0.5) * 2e-5]) {
        const text = x.toFixed(5);
        const n = Number(text.replace("-", "").replace(".", ""));
        expect(fiveDecimalCode(x)).toBe(text.startsWith("-") ? (n === 0 ? -0.5 : -n) : n);
      }
    }
  });
});
