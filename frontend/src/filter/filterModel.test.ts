import { describe, expect, it } from "vitest";
import { canonicalFilter, countActiveFilters, countLogsTabFilters, filtersEqual } from "./compareFilters";
import { defaultFilter, newDefaultFilter, type FilterState, type NameFilterRule } from "./filterState";
import { formatMonthDay, parseMonthDay } from "./monthDay";
import { normalizeFilter, normalizeMapArea } from "./normalizeFilter";
import { descriptionMatchGroups, effectiveNameRuleGroups, effectiveRuleGroups, isEffectiveTextRule, logMatchGroups } from "./ruleGroups";

const filter = (patch: Partial<FilterState>): FilterState => ({ ...newDefaultFilter(), ...patch });
const nameRule = (id: string, term: string, combinator: "and" | "or" = "and", operator: "contains" | "notContains" = "contains"): NameFilterRule => ({
  id,
  operator,
  term,
  combinator,
});

describe("normalizeFilter", () => {
  it.each([null, undefined, 42, "text", [], [1, 2], true, {}])("answers the default filter for %j", (value) => {
    const f = normalizeFilter(value);
    expect(f).toEqual(defaultFilter);
    expect(Object.keys(f)).toHaveLength(44);
    expect(f.types).not.toBe(defaultFilter.types);
  });

  it("never throws on nested garbage and answers exactly the 44 keys", () => {
    const garbage = {
      types: "x",
      nameRuleGroups: [null, 3, { rules: "no" }, { id: 5, combinator: "OR", rules: [null, { term: 7, operator: "x" }] }],
      descriptionRuleGroups: { a: 1 },
      logRuleGroups: [[], { rules: [{ logType: "  " }] }],
      userDataRules: [{ field: "userData9", operator: "like", term: null }, "x"],
      mapArea: { kind: "polygon", points: "no" },
      gcCodes: { 0: "gc1" },
      attributes: [null, 4],
      availability: 5,
      personalNoteQuery: 3,
      foundMonthDay: 12,
      unknownKey: 1,
    };
    const f = normalizeFilter(garbage);
    expect(Object.keys(f).sort()).toEqual(Object.keys(defaultFilter).sort());
    expect(f.nameRuleGroups).toHaveLength(2);
    expect(f.nameRuleGroups[0].rules).toEqual([]);
    expect(f.nameRuleGroups[1]).toMatchObject({ combinator: "and", rules: [{ operator: "contains", term: "", combinator: "and" }] });
    expect(f.nameRuleGroups[1].id).toMatch(/^name_grp_1_/);
    expect(f.logRuleGroups[0].rules[0].logType).toBe("all");
    expect(f.userDataRules).toEqual([{ id: expect.stringMatching(/^ud_rule_0_/), field: "userData1", operator: "contains", term: "" }]);
    expect(f.availability).toBe("all");
    expect(f.personalNoteQuery).toBe("");
    expect(() => countActiveFilters(f)).not.toThrow();
    expect(() => canonicalFilter(f)).not.toThrow();
  });

  it.each([
    ["a finite number", { minDifficulty: 2, maxTerrain: 4.5, maxFavorites: 0 }, { minDifficulty: 2, maxTerrain: 4.5, maxFavorites: 0 }],
    ["texts", { minDifficulty: "2", maxDifficulty: "abc", minFavorites: "10" }, { minDifficulty: null, maxDifficulty: null, minFavorites: null }],
    ["non-finite numbers", { minTerrain: Number.NaN, maxFavorites: Infinity }, { minTerrain: null, maxFavorites: null }],
    ["other values", { minDifficulty: true, maxDifficulty: {}, minElevation: "100" }, { minDifficulty: null, maxDifficulty: null, minElevation: null }],
    ["elevation numbers", { minElevation: -400, maxElevation: 12000 }, { minElevation: -400, maxElevation: 12000 }],
  ])("bounds: %s", (_label, stored, expected) => {
    expect(normalizeFilter(stored)).toMatchObject(expected);
  });

  it.each([
    ["minConsecutiveDnfs 2.7", { minConsecutiveDnfs: 2.7 }, { minConsecutiveDnfs: 2 }],
    ["counts below 1 and texts", { minConsecutiveDnfs: 0.5, staleDays: 0, lastFoundOlderThanDays: "30" }, { minConsecutiveDnfs: null, staleDays: null, lastFoundOlderThanDays: null }],
    ["centre out of range", { distanceCenterLat: 95, distanceCenterLon: -180 }, { distanceCenterLat: null, distanceCenterLon: -180 }],
    ["negative distance", { minDistanceKm: -1, maxDistanceKm: 0 }, { minDistanceKm: null, maxDistanceKm: 0 }],
    ["gc codes", { gcCodes: [" gc12ab ", "GC12AB", "", 7, "gc9"] }, { gcCodes: ["GC12AB", "GC9"] }],
    ["choice keys", { userFlag: "FLAGGED", personalNoteFilter: "withNote", distanceCenterMode: "Custom" }, { userFlag: "all", personalNoteFilter: "withNote", distanceCenterMode: "home" }],
    ["unlisted availability passes", { availability: "sometimes", foundStatus: "found" }, { availability: "sometimes", foundStatus: "found" }],
    ["month-day text", { foundMonthDay: "4.5." }, { foundMonthDay: "05-04" }],
    ["bad month-day", { foundMonthDay: "31.02." }, { foundMonthDay: "" }],
    ["flags by truth", { onlyWithHint: 1, onlyNoLogs: "" }, { onlyWithHint: true, onlyNoLogs: false }],
  ])("%s", (_label, stored, expected) => {
    expect(normalizeFilter(stored)).toMatchObject(expected);
  });

  it.each([
    ["reordered rect", { kind: "rect", south: 50, north: 49, west: 9, east: 8 }, { kind: "rect", south: 49, north: 50, west: 8, east: 9 }],
    ["rect with a text", { kind: "rect", south: "50", north: 49, west: 9, east: 8 }, null],
    ["circle", { kind: "circle", lat: 1, lon: 2, radiusKm: 3, extra: 1 }, { kind: "circle", lat: 1, lon: 2, radiusKm: 3 }],
    ["circle with radius 0", { kind: "circle", lat: 1, lon: 2, radiusKm: 0 }, null],
    ["polygon with two valid points", { kind: "polygon", points: [{ lat: 1, lon: 1 }, { lat: 2, lon: 2 }, { lat: "x", lon: 3 }] }, null],
    [
      "polygon reduced to lat and lon",
      { kind: "polygon", points: [{ lat: 1, lon: 1, z: 1 }, { lat: 2, lon: 2 }, null, { lat: 3, lon: 1 }] },
      { kind: "polygon", points: [{ lat: 1, lon: 1 }, { lat: 2, lon: 2 }, { lat: 3, lon: 1 }] },
    ],
    ["unknown kind", { kind: "hex" }, null],
  ])("map area: %s", (_label, value, expected) => {
    expect(normalizeMapArea(value)).toEqual(expected);
  });

  describe("older layouts", () => {
    it.each([
      ["nameQuery", { nameQuery: "  Dose  " }, "contains"],
      ["nameQuery with notContains", { nameQuery: "Dose", nameOperator: "notContains" }, "notContains"],
    ])("%s becomes one untrimmed name rule", (_label, stored, operator) => {
      const [group] = normalizeFilter(stored).nameRuleGroups;
      expect(group.id).toMatch(/^name_grp_legacy_\d+$/);
      expect(group.combinator).toBe("and");
      expect(group.rules).toEqual([{ id: expect.stringMatching(/^name_legacy_\d+$/), operator, term: stored.nameQuery, combinator: "and" }]);
    });

    it.each([
      ["nameRules", { nameRules: [{ id: "a", term: "x" }, 3], nameQuery: "ignored" }, "nameRuleGroups", /^name_grp_legacy_/, 1],
      ["nameRules without objects", { nameRules: [3] }, "nameRuleGroups", null, 0],
      ["nameRuleGroups win", { nameRuleGroups: [], nameQuery: "x" }, "nameRuleGroups", null, 0],
      ["descriptionRules", { descriptionRules: [{ term: "x", field: "short" }] }, "descriptionRuleGroups", /^desc_grp_legacy_/, 1],
      ["descriptionRuleGroups win", { descriptionRuleGroups: [], descriptionRules: [{ term: "x" }] }, "descriptionRuleGroups", null, 0],
    ] as const)("%s", (_label, stored, key, idPattern, groups) => {
      const list = normalizeFilter(stored)[key];
      expect(list).toHaveLength(groups);
      if (idPattern) expect(list[0].id).toMatch(idPattern);
    });

    it.each([
      ["text only", { logTextQuery: " owner " }, { logType: "all", term: " owner ", operator: "contains" }],
      ["type only", { logTypeFilter: "Didn't find it", logTextQuery: "" }, { logType: "Didn't find it", term: "", operator: "contains" }],
      ["negated", { logTextQuery: "x", logTextOperator: "notContains", logTypeFilter: " " }, { logType: "all", term: "x", operator: "notContains" }],
    ])("log keys: %s", (_label, stored, rule) => {
      const f = normalizeFilter(stored);
      expect(f.logRuleGroups[0].id).toMatch(/^log_grp_legacy_/);
      expect(f.logRuleGroups[0].rules[0]).toMatchObject({ ...rule, id: expect.stringMatching(/^log_legacy_/) });
      expect(countLogsTabFilters(f)).toBe(1);
    });

    it("log keys without text or type give no group", () => {
      expect(normalizeFilter({ logTextQuery: "  ", logTypeFilter: "all" }).logRuleGroups).toEqual([]);
    });

    it.each([
      ["both keys", { userDataQuery: "  Dose ", onlyWithUserData: true }, [["contains", "Dose", /^ud_legacy_query_/], ["isNotEmpty", "", /^ud_legacy_not_empty_/]]],
      ["a truthy non-true flag", { onlyWithUserData: 1 }, []],
      ["the rule list wins, even empty", { userDataRules: [], userDataQuery: "x", onlyWithUserData: true }, []],
    ] as const)("user data: %s", (_label, stored, rules) => {
      const got = normalizeFilter(stored).userDataRules;
      expect(got).toHaveLength(rules.length);
      rules.forEach(([operator, term, id], i) => expect(got[i]).toMatchObject({ field: "any", operator, term, id: expect.stringMatching(id) }));
    });
  });
});

describe("month and day", () => {
  it.each([
    ["4.5.", "05-04"],
    ["04.05", "05-04"],
    ["5-4", "05-04"],
    [" 29.2. ", "02-29"],
    ["31.02.", null],
    ["13-01", null],
    ["1.13.", null],
    ["", null],
    ["2019-05-04", null],
    ["4/5", null],
  ])("parseMonthDay(%j) = %j", (text, expected) => {
    expect(parseMonthDay(text)).toBe(expected);
  });

  it.each([
    ["05-04", "de", "04.05."],
    ["05-04", "en", "05-04"],
    ["junk", "de", ""],
  ])("formatMonthDay(%j, %s) = %j", (value, lang, expected) => {
    expect(formatMonthDay(value, lang)).toBe(expected);
  });
});

describe("effective and wire groups", () => {
  it("drop a blank first group and pass no combinator on from a dropped rule", () => {
    const groups = [
      { id: "g1", combinator: "or" as const, rules: [nameRule("a", "  ")] },
      { id: "g2", combinator: "or" as const, rules: [nameRule("b", "A"), nameRule("c", " ", "or"), nameRule("d", "C", "and")] },
      { id: "g3", combinator: "or" as const, rules: [nameRule("e", " ", "and"), nameRule("f", "E", "or")] },
    ];
    expect(effectiveRuleGroups(groups, isEffectiveTextRule)).toEqual([
      { id: "g2", combinator: "and", rules: [nameRule("b", "A"), nameRule("d", "C", "and")] },
      { id: "g3", combinator: "or", rules: [nameRule("f", "E", "and")] },
    ]);
  });

  it("wire groups carry no ids, trimmed terms, and the log term as text with type all for empty", () => {
    const f = normalizeFilter({
      descriptionRuleGroups: [{ id: "g", combinator: "or", rules: [{ id: "r", field: "both", operator: "notContains", term: " Dose ", combinator: "or" }] }],
      logRuleGroups: [
        { id: "l", rules: [{ id: "x", logType: "Found it", term: "  ", combinator: "or" }, { id: "y", logType: "", term: " tftc ", combinator: "or" }] },
      ],
    });
    expect(descriptionMatchGroups(f.descriptionRuleGroups)).toEqual([
      { combinator: "and", rules: [{ field: "both", operator: "notContains", term: "Dose", combinator: "and" }] },
    ]);
    // normalizeLogRule turns the empty type into "all" already
    expect(logMatchGroups(f.logRuleGroups)).toEqual([
      {
        combinator: "and",
        rules: [
          { text: "", operator: "contains", logType: "Found it", combinator: "and" },
          { text: "tftc", operator: "contains", logType: "all", combinator: "or" },
        ],
      },
    ]);
  });
});

describe("filtersEqual", () => {
  const base = filter({ types: ["Multi-cache", "Traditional Cache"], ownerQuery: "Anna", nameRuleGroups: [{ id: "g", combinator: "and", rules: [nameRule("r", "dose")] }] });
  it.each([
    ["custom centre without bounds vs default", filter({ distanceCenterMode: "custom", distanceCenterLat: 50, distanceCenterLon: 8 }), newDefaultFilter(), true],
    ["other rule ids", base, { ...base, nameRuleGroups: [{ id: "h", combinator: "or", rules: [nameRule("s", " dose ")] }] }, true],
    ["blank extra rules", base, { ...base, nameRuleGroups: [...base.nameRuleGroups, { id: "z", combinator: "or", rules: [nameRule("q", " ")] }] }, true],
    ["the caption", filter({ distanceCenterLabel: "GC1 – X" }), newDefaultFilter(), true],
    ["type order", base, { ...base, types: ["Traditional Cache", "Multi-cache"] }, true],
    ["gc code case", filter({ gcCodes: ["gc1"] }), filter({ gcCodes: ["GC1"] }), true],
    ["note query case", filter({ personalNoteQuery: " Dose" }), filter({ personalNoteQuery: "dose" }), true],
    ["owner case", base, { ...base, ownerQuery: "anna" }, false],
    ["rule term case", base, { ...base, nameRuleGroups: [{ id: "g", combinator: "and", rules: [nameRule("r", "Dose")] }] }, false],
    ["custom centre with bounds", filter({ maxDistanceKm: 5, distanceCenterMode: "custom", distanceCenterLat: 50, distanceCenterLon: 8 }), filter({ maxDistanceKm: 5 }), false],
    ["one bound", base, { ...base, maxDifficulty: 3 }, false],
  ] as Array<[string, FilterState, FilterState, boolean]>)("%s", (_label, a, b, equal) => {
    expect(filtersEqual(a, b)).toBe(equal);
  });
});

describe("counts", () => {
  it.each([
    ["default", {}, 0, 0],
    ["two effective name rules and a blank one", { nameRuleGroups: [{ id: "g", combinator: "and", rules: [nameRule("a", "x"), nameRule("b", " "), nameRule("c", "y", "or")] }] }, 2, 0],
    ["both difficulty bounds count once", { minDifficulty: 1, maxDifficulty: 3 }, 1, 0],
    ["distance without centre", { maxDistanceKm: 10 }, 1, 0],
    [
      "stale days and two log rules",
      { staleDays: 30, logRuleGroups: [{ id: "l", combinator: "and", rules: [{ id: "a", logType: "Found it", operator: "contains", term: "", combinator: "and" }, { id: "b", logType: "all", operator: "contains", term: "x", combinator: "or" }] }] },
      3,
      3,
    ],
    [
      "one point per section",
      { types: ["a"], containers: ["b"], attributes: [{ attributeId: 1, inc: true }], availability: "x", foundStatus: "found", userFlag: "flagged", personalNoteFilter: "withNote", personalNoteQuery: "n", minTerrain: 1, maxFavorites: 2, minElevation: 3, mapArea: { kind: "circle", lat: 0, lon: 0, radiusKm: 1 }, gcCodes: ["GC1"], ownerQuery: "o", regionQuery: "r", placedTo: "2020-01-01", foundFrom: "2020-01-01", foundMonthDay: "05-04", onlyWithWaypoints: true, onlyWithHint: true, onlyCorrectedCoords: true },
      21,
      0,
    ],
    [
      "logs tab flags and user-data rules",
      { minConsecutiveDnfs: 2, lastFoundOlderThanDays: 90, onlyNeedsMaintenance: true, onlyMissingCoords: true, onlyNoLogs: true, userDataRules: [{ id: "u", field: "any", operator: "isEmpty", term: "" }, { id: "v", field: "any", operator: "equals", term: " " }] },
      6,
      5,
    ],
  ] as const)("%s", (_label, patch, total, logs) => {
    const f = normalizeFilter(patch);
    expect(countActiveFilters(f)).toBe(total);
    expect(countLogsTabFilters(f)).toBe(logs);
  });

  it("effective name groups keep ids", () => {
    const f = filter({ nameRuleGroups: [{ id: "g", combinator: "or", rules: [nameRule("a", "x", "or")] }] });
    expect(effectiveNameRuleGroups(f)[0]).toMatchObject({ id: "g", combinator: "and", rules: [{ id: "a", combinator: "and" }] });
  });
});
