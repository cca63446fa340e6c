import { describe, expect, it } from "vitest";
import { testCache } from "../domain/testCache";
import { applyFilter, matchNameRuleGroups } from "./applyFilter";
import type { HomePoint } from "./filterState";
import { normalizeFilter } from "./normalizeFilter";

const NOW = Date.UTC(2026, 5, 15, 12);
const HOME: HomePoint = { lat: 50, lon: 8 };

// Each cache stands out by a few fields; the table below says which tests reach which.
const caches = [
  testCache({ gcCode: "GC1", name: "Alte Mühle", difficulty: 1.5, terrain: 2, favoritePoints: 0, owner: "Anna", country: "Germany", state: "Hessen", placedDate: "2020-01-01T08:00:00", foundDate: "2019-05-04", found: true, attributes: [{ attributeId: 52, inc: false }], waypointCount: 2, lastFoundDate: "2024-06-01", logCount: 4, importedAt: "2026-06-10 10:00:00" }),
  testCache({ gcCode: "GC2", name: "Brücke", cacheType: "Multi-cache", container: "Regular", difficulty: 3, terrain: 3.5, favoritePoints: 12, placedBy: "Bernd", elevation: 300, foundDate: "04.05.2021", found: true, encodedHints: "unter Stein", logCount: 0, importedAt: "2026-01-01 00:00:00" }),
  testCache({ gcCode: "GC3", name: "Dose am Bach", cacheType: "Unknown Cache", container: "Micro", difficulty: null, terrain: null, available: false, attributes: [{ attributeId: 52, inc: true }], personalNote: "  ", userFlag: true, hasCorrectedCoords: true, lat: 50.05, lon: 8, logCount: 3, importedAt: "no date" }),
  testCache({ gcCode: "GC4", name: "Kirche", archived: true, available: false, personalNote: "Final bei der Kirche", userData1: "Dose", consecutiveDnfCount: 3, hasNeedsMaintenance: true, lat: 51, lon: 8, logCount: 2, lastFoundDate: null }),
  testCache({ gcCode: "GC5", name: "Lab Stop", cacheType: "Lab Cache", container: "Virtual", lat: 0, lon: 0, logCount: 1 }),
  testCache({ gcCode: "GC6", name: "Null Insel", lat: 0, lon: 0, userData2: "  x ", favoritePoints: 5 }),
  testCache({ gcCode: "GC7", name: "Bergblick Dose", elevation: 1200, favoritePoints: 200, difficulty: 5, terrain: 5, placedDate: "2019-12-31", userData3: "Rätsel gelöst" }),
  testCache({ gcCode: "gc8", name: "Kleine Dose", owner: null, placedBy: null, country: null, state: "Bayern", userData4: "dose" }),
  testCache({ gcCode: "GC9", name: "Weit weg", lat: 48.1, lon: 11.6, importedAt: "2025-01-01 00:00:00" }),
  testCache({ gcCode: "GCA", name: "Ohne Koordinaten", lat: Number.NaN, lon: Number.NaN }),
  testCache({ gcCode: "GCB", name: "Park", attributes: [{ attributeId: 1, inc: true }, { attributeId: 52, inc: false }] }),
  testCache({ gcCode: "GCC", name: "Dose 2", elevation: null, difficulty: 2 }),
  testCache({ gcCode: "GCD", name: "Fluss", found: true, foundDate: "2021-05-05", userFlag: true }),
  testCache({ gcCode: "GCE", name: "Grenze", lat: 50.2, lon: 8 }),
  testCache({ gcCode: "GCF", name: "Turm", foundDate: "2022-05-04 09:00", found: true }),
];
const all = caches.map((c) => c.gcCode);
const but = (...codes: string[]) => all.filter((c) => !codes.includes(c));
const rule = (term: string, combinator = "and", operator = "contains") => ({ id: term, term, combinator, operator });
const group = (combinator: string, ...rules: unknown[]) => ({ id: "g", combinator, rules });

type Case = [label: string, filter: object, search: string, expected: string[], sets?: { desc?: string[]; log?: string[]; home?: HomePoint | null }];

const cases: Case[] = [
  ["1 gc codes, any case", { gcCodes: ["gc1", "GC8", "GCX"] }, "", ["GC1", "gc8"]],
  ["2 types", { types: ["Multi-cache", "Unknown Cache"] }, "", ["GC2", "GC3"]],
  ["2 containers", { containers: ["Micro", "Virtual"] }, "", ["GC3", "GC5"]],
  ["3 attribute wanted with inc false", { attributes: [{ attributeId: 52, inc: false }] }, "", ["GC1", "GCB"]],
  ["3 attribute wanted with inc true", { attributes: [{ attributeId: 52, inc: true }, { attributeId: 1, inc: true }] }, "", []],
  ["4 active", { availability: "active" }, "", but("GC3", "GC4")],
  ["4 disabled", { availability: "disabled" }, "", ["GC3"]],
  ["4 active or disabled", { availability: "activeOrDisabled" }, "", but("GC4")],
  ["4 archived", { availability: "archived" }, "", ["GC4"]],
  ["4 inactive", { availability: "inactive" }, "", ["GC3", "GC4"]],
  ["4 unlisted value", { availability: "sometimes" }, "", all],
  ["5 found", { foundStatus: "found" }, "", ["GC1", "GC2", "GCD", "GCF"]],
  ["5 unfound", { foundStatus: "unfound" }, "", but("GC1", "GC2", "GCD", "GCF")],
  ["5 flagged", { userFlag: "flagged" }, "", ["GC3", "GCD"]],
  ["5 unflagged", { userFlag: "unflagged" }, "", but("GC3", "GCD")],
  ["6 with note (blank is none)", { personalNoteFilter: "withNote" }, "", ["GC4"]],
  ["6 without note", { personalNoteFilter: "withoutNote" }, "", but("GC4")],
  ["6 note query", { personalNoteQuery: " KIRCHE " }, "", ["GC4"]],
  ["7 min difficulty rejects null", { minDifficulty: 3 }, "", ["GC2", "GC7"]],
  ["7 terrain range", { minTerrain: 2, maxTerrain: 3.5 }, "", but("GC3", "GC7")],
  ["7 max favourites 0", { maxFavorites: 0 }, "", ["GC1"]],
  ["7 min elevation", { minElevation: 300 }, "", ["GC2", "GC7"]],
  ["7 max elevation rejects null", { maxElevation: 500 }, "", ["GC2"]],
  ["8 distance from home", { maxDistanceKm: 10 }, "", ["GC1", "GC2", "GC3", "GC7", "gc8", "GCB", "GCC", "GCD", "GCF"]],
  ["8 distance ring", { minDistanceKm: 10, maxDistanceKm: 150 }, "", ["GC4", "GCE"]],
  ["8 without home tests nothing", { maxDistanceKm: 10 }, "", all, { home: null }],
  // A cache at 0,0 has no usable position, Lab or not (the domain's one unlocated rule).
  ["8 custom centre at 0,0: caches at 0,0 are not located", { maxDistanceKm: 1, distanceCenterMode: "custom", distanceCenterLat: 0, distanceCenterLon: 0 }, "", []],
  ["8 custom mode without centre tests nothing", { maxDistanceKm: 1, distanceCenterMode: "custom" }, "", all],
  ["9 map rect", { mapArea: { kind: "rect", south: 50.1, north: 51.5, west: 7, east: 9 } }, "", ["GC4", "GCE"]],
  ["9 map circle at 0,0", { mapArea: { kind: "circle", lat: 0, lon: 0, radiusKm: 5 } }, "", []],
  ["9 map polygon", { mapArea: { kind: "polygon", points: [{ lat: 47, lon: 11 }, { lat: 49, lon: 11 }, { lat: 49, lon: 13 }, { lat: 47, lon: 13 }] } }, "", ["GC9"]],
  ["10 name groups", { nameRuleGroups: [group("and", rule("dose"), rule("bach", "and", "notContains"))] }, "", ["GC7", "gc8", "GCC"]],
  ["10 A or B and C", { nameRuleGroups: [group("and", rule("mühle"), rule("brücke", "or"), rule("alte"))] }, "", ["GC1"]],
  ["10 groups joined by or", { nameRuleGroups: [group("and", rule("zzz")), group("or", rule("turm"))] }, "", ["GCF"]],
  ["10 blank rules only", { nameRuleGroups: [group("and", rule("  "))] }, "", all],
  ["11 owner or placed by", { ownerQuery: " bernd" }, "", ["GC2"]],
  ["11 region", { regionQuery: "bay" }, "", ["gc8"]],
  ["12 user data any contains", { userDataRules: [{ id: "u", field: "any", operator: "contains", term: "DOSE" }] }, "", ["GC4", "gc8"]],
  ["12 user data not empty and field", { userDataRules: [{ id: "u", field: "userData2", operator: "isNotEmpty", term: "" }] }, "", ["GC6"]],
  ["12 user data equals trims", { userDataRules: [{ id: "u", field: "any", operator: "equals", term: "X" }] }, "", ["GC6"]],
  ["12 user data empty and not contains", { userDataRules: [{ id: "u", field: "userData1", operator: "isEmpty", term: "" }, { id: "v", field: "any", operator: "notContains", term: "rätsel" }] }, "", but("GC4", "GC7")],
  ["13 placed from keeps a date with time", { placedFrom: "2020-01-01" }, "", ["GC1"]],
  ["13 placed to", { placedTo: "2019-12-31" }, "", ["GC7"]],
  ["13 found range", { foundFrom: "2021-01-01", foundTo: "2022-12-31" }, "", ["GCD", "GCF"]],
  ["14 month-day in both date forms", { foundMonthDay: "05-04" }, "", ["GC1", "GC2", "GCF"]],
  ["15 waypoints, hint, corrected", { onlyWithWaypoints: true }, "", ["GC1"]],
  ["15 hint", { onlyWithHint: true }, "", ["GC2"]],
  ["15 corrected", { onlyCorrectedCoords: true }, "", ["GC3"]],
  ["16 consecutive DNFs", { minConsecutiveDnfs: 2 }, "", ["GC4"]],
  ["17 last found long ago, or logs without a find", { lastFoundOlderThanDays: 365 }, "", ["GC1", "GC3", "GC4", "GC5"]],
  ["18 needs maintenance", { onlyNeedsMaintenance: true }, "", ["GC4"]],
  ["19 stale needs a date", { staleDays: 30 }, "", but("GC1", "GC3")],
  ["20 missing coordinates", { onlyMissingCoords: true }, "", ["GC5", "GC6", "GCA"]],
  ["20 no logs", { onlyNoLogs: true }, "", but("GC1", "GC3", "GC4", "GC5")],
  ["21 description set, exact code", {}, "", ["GC2"], { desc: ["GC2", "GC8"] }],
  ["21 log set", {}, "", ["GC1", "GC3"], { log: ["GC1", "GC3", "GC4"], desc: ["GC1", "GC3"] }],
  ["21 empty set keeps nothing", {}, "", [], { log: [] }],
  ["22 search spans code and name", {}, " gc1 alte ", ["GC1"]],
  ["22 search reaches notes and user data", {}, "final bei", ["GC4"]],
  ["22 search user data", {}, "rätsel", ["GC7"]],
  ["22 search type and container", {}, "unknown cache micro", ["GC3"]],
  ["22 search does not see descriptions", {}, "unter stein", []],
  ["22 blank search", {}, "   ", all],
  ["sections combine", { types: ["Traditional Cache"], maxDifficulty: 2, foundStatus: "unfound", availability: "active", nameRuleGroups: [group("and", rule("dose"))] }, "", ["gc8", "GCC"]],
];

describe("applyFilter", () => {
  it.each(cases)("%s", (_label, stored, search, expected, sets = {}) => {
    const f = normalizeFilter(stored);
    const desc = sets.desc ? new Set(sets.desc) : null;
    const log = sets.log ? new Set(sets.log) : null;
    const home = "home" in sets ? (sets.home ?? null) : HOME;
    expect(applyFilter(caches, search, f, desc, home, log, NOW).map((c) => c.gcCode)).toEqual(expected);
  });

  it("keeps the given order and the records themselves", () => {
    const reversed = [...caches].reverse();
    const kept = applyFilter(reversed, "", normalizeFilter({}), null, HOME, null, NOW);
    expect(kept).toEqual(reversed);
    expect(kept[0]).toBe(reversed[0]);
  });

  // Views keep work per list (codes, sorted rows); an inactive filter must hand them the list they already know.
  it.each<[string, object, string]>([
    ["the default filter", {}, ""],
    ["a blank search", {}, "  "],
    ["blank name rules and an unlisted availability", { nameRuleGroups: [group("and", rule(" "))], availability: "sometimes" }, ""],
  ])("tests nothing and answers the list itself for %s", (_label, stored, search) => {
    expect(applyFilter(caches, search, normalizeFilter(stored), null, HOME, null, NOW)).toBe(caches);
  });

  it("answers a new list when a condition is in force, even if every cache passes", () => {
    const kept = applyFilter(caches, "", normalizeFilter({ availability: "activeOrDisabled" }), null, HOME, null, NOW);
    expect(kept).not.toBe(caches);
    expect(applyFilter(kept, "", normalizeFilter({ availability: "activeOrDisabled" }), null, HOME, null, NOW)).toEqual(kept);
  });

  it("without groups every name passes", () => {
    expect(matchNameRuleGroups("x", [])).toBe(true);
  });
});
