import { describe, expect, it } from "vitest";
import { testCache } from "../domain/testCache";
import { uiTexts } from "../i18n/uiTexts";
import cases from "./tileNameCases.json";
import { cachesInScope, formatTileCacheSize, hasUsableCoordinates, progressLabel, progressPercent, regionLabel, regionMessage, scopeCounts, tileNameForPoint } from "./elevationModel";
import type { ElevationProgress } from "../domain/elevationRecords";

const t = uiTexts.de;

describe("tileNameForPoint", () => {
  // The back end's tests read the same table.
  it.each(cases)("($lat, $lon) → $name", ({ lat, lon, name }) => {
    expect(tileNameForPoint(lat, lon)).toBe(name);
  });
});

describe("hasUsableCoordinates", () => {
  it.each([
    [0, 0, false],
    [0.0000005, -0.0000005, false],
    [0.5, 0, true],
    [0, 0.5, true],
    [90, 180, true],
    [90.0001, 0, false],
    [0, -180.0001, false],
    [Number.NaN, 1, false],
    [1, Number.POSITIVE_INFINITY, false],
  ])("(%s, %s) → %s", (lat, lon, usable) => {
    expect(hasUsableCoordinates({ lat, lon })).toBe(usable);
  });
});

describe("scope and counts", () => {
  const all = [
    testCache({ gcCode: "GC1", lat: 48.5, lon: 11.5 }),
    testCache({ gcCode: "GC2", lat: 48.6, lon: 11.6, elevation: 500 }),
    testCache({ gcCode: "GC3", lat: 0, lon: 0 }),
    testCache({ gcCode: "GC4", lat: 0.5, lon: 0 }),
    testCache({ gcCode: "GC5", lat: 52.5, lon: 13.4, elevation: 0 }),
  ];
  it("selects ticked codes case-insensitively from the whole list", () => {
    expect(cachesInScope("selected", all, [], ["gc1", "GC9"]).map((c) => c.gcCode)).toEqual(["GC1"]);
    expect(cachesInScope("filtered", all, [all[1]], [])).toEqual([all[1]]);
    expect(cachesInScope("all", all, [], [])).toBe(all);
  });
  it.each([
    [false, { invalid: 1, valid: 4, missing: 2, existing: 2, toQuery: 2, neededTiles: ["N48E011", "N00E000"] }],
    [true, { invalid: 1, valid: 4, missing: 2, existing: 2, toQuery: 4, neededTiles: ["N48E011", "N00E000", "N52E013"] }],
  ])("overwrite %s", (overwrite, want) => {
    expect(scopeCounts(all, overwrite)).toEqual(want);
  });
});

describe("texts", () => {
  it.each([
    [0, "0 MB"],
    [-5, "0 MB"],
    [50000, "< 0,1 MB"],
    [2621440, "2.5 MB"],
    [104857600, "100.0 MB"],
  ])("formatTileCacheSize(%s) = %s", (bytes, text) => {
    expect(formatTileCacheSize(bytes)).toBe(text);
  });

  it.each([
    ["de", "Deutschland"],
    ["dach", "DACH (DE/AT/CH)"],
    ["benelux", "Benelux"],
    ["alps", "Alpenraum"],
    ["nordics", "NORDICS"],
  ])("region %s is %s", (id, label) => {
    expect(regionLabel(id, t)).toBe(label);
  });

  it.each([
    [{ totalTiles: 24, alreadyCached: 4, downloaded: 5, failed: 5, cancelled: false },
      "Benelux: 5 Kacheln neu geladen, 4 bereits vorhanden, 5 fehlgeschlagen, 10 nicht verfügbar."],
    [{ totalTiles: 24, alreadyCached: 4, downloaded: 20, failed: 0, cancelled: false },
      "Benelux: 20 Kacheln neu geladen, 4 bereits vorhanden."],
    [{ totalTiles: 24, alreadyCached: 4, downloaded: 2, failed: 0, cancelled: true },
      "Benelux: Download abgebrochen (2 geladen, 4 bereits vorhanden)."],
  ])("region message %#", (counts, text) => {
    expect(regionMessage({ regionId: "benelux", ...counts }, t)).toBe(text);
  });

  const p = (patch: Partial<ElevationProgress>): ElevationProgress => ({
    stage: "calculating", tileName: null, processed: 0, total: 0, updated: 0, failed: 0, ...patch,
  });
  it.each([
    [p({ processed: 1, total: 3 }), 33],
    [p({ processed: 1, total: 8 }), 13],
    [p({ processed: 5, total: 4 }), 100],
    [p({ processed: 5, total: 0 }), 0],
  ])("percent %#", (progress, percent) => {
    expect(progressPercent(progress)).toBe(percent);
  });
  it.each([
    [p({ stage: "downloading", tileName: "N48E011" }), false, "Lade Kachel N48E011..."],
    [p({ stage: "downloading" }), false, "Lade Offline-DEM-Kacheln..."],
    [p({ stage: "calculating", tileName: "N48E011" }), false, "Berechne Höhen offline..."],
    [p({ stage: "downloading" }), true, "Breche ab..."],
    [null, false, "Berechne Höhen..."],
  ])("label %#", (progress, cancelling, text) => {
    expect(progressLabel(progress, cancelling, t)).toBe(text);
  });
});
