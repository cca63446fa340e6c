// The one pass that decides which caches the table, the map, the exports and
// the statistics see. Everything that does not depend on the cache is worked
// out once per call; the cheap membership and flag tests come first.
import type { CacheRecord } from "../domain/cacheRecord";
import { isInMapArea } from "../domain/areas";
import { hasUsableCoords } from "../domain/cacheTypes";
import { haversineKm } from "../domain/geo";
import { hasMissingCoords, isLongUnfound } from "../domain/health";
import { daysSince } from "../domain/logs";
import { distanceCenter, isDistanceFilterActive } from "./compareFilters";
import type { FilterState, HomePoint, NameFilterGroup, NameFilterRule, UserDataFilterRule } from "./filterState";
import { parseMonthDay } from "./monthDay";
import { effectiveNameRuleGroups, effectiveUserDataRules } from "./ruleGroups";
import { lowerNamesOf, searchHits } from "./searchText";

/** One rule as a test of a lower-cased name; the term is trimmed and lower-cased once. */
function nameRuleTest(rule: NameFilterRule): (lowerName: string) => boolean {
  const term = rule.term.trim().toLowerCase();
  return rule.operator === "notContains" ? (name) => !name.includes(term) : (name) => name.includes(term);
}

/**
 * The groups as one test of a lower-cased name. Left to right, no precedence:
 * A or B and C is (A or B) and C; groups fold the same way.
 */
export function nameRuleGroupsTest(groups: NameFilterGroup[]): (lowerName: string) => boolean {
  const compiled = groups.map((group) => ({ or: group.combinator === "or", rules: group.rules.map((rule) => ({ or: rule.combinator === "or", test: nameRuleTest(rule) })) }));
  return (name) => {
    let result = true;
    for (let gi = 0; gi < compiled.length; gi++) {
      const group = compiled[gi];
      let value = true;
      for (let ri = 0; ri < group.rules.length; ri++) {
        const rule = group.rules[ri];
        const hit = rule.test(name);
        value = ri === 0 ? hit : rule.or ? value || hit : value && hit;
      }
      result = gi === 0 ? value : group.or ? result || value : result && value;
    }
    return result;
  };
}

export const matchNameRuleGroups = (lowerName: string, groups: NameFilterGroup[]) => nameRuleGroupsTest(groups)(lowerName);

type UserDataCache = Pick<CacheRecord, "userData1" | "userData2" | "userData3" | "userData4">;

export function matchUserDataRule(cache: UserDataCache, rule: UserDataFilterRule): boolean {
  const values =
    rule.field === "any" ? [cache.userData1, cache.userData2, cache.userData3, cache.userData4] : [cache[rule.field]];
  const texts = values.map((v) => v ?? "");
  switch (rule.operator) {
    case "isEmpty":
      return texts.every((v) => v.trim() === "");
    case "isNotEmpty":
      return texts.some((v) => v.trim() !== "");
    case "equals": {
      const term = rule.term.trim().toLowerCase();
      return texts.some((v) => v.trim().toLowerCase() === term);
    }
    case "notContains": {
      const term = rule.term.trim().toLowerCase();
      return !texts.some((v) => v.toLowerCase().includes(term));
    }
    default: {
      const term = rule.term.trim().toLowerCase();
      return texts.some((v) => v.toLowerCase().includes(term));
    }
  }
}

const AVAILABILITY_TESTS: Record<string, (c: CacheRecord) => boolean> = {
  active: (c) => c.available && !c.archived,
  disabled: (c) => !c.available && !c.archived,
  activeOrDisabled: (c) => !c.archived,
  archived: (c) => c.archived,
  inactive: (c) => !c.available || c.archived,
};

/** The test of an availability choice; none for "all" and for a value it does not know. */
const availabilityTest = (availability: string) => (Object.hasOwn(AVAILABILITY_TESTS, availability) ? AVAILABILITY_TESTS[availability] : null);

const outside = (value: number | null, min: number | null, max: number | null) =>
  (min !== null && (value === null || value < min)) || (max !== null && (value === null || value > max));

const dateOf = (text: string | null) => (text ?? "").trim().slice(0, 10);

const outsideDates = (date: string, from: string, to: string) =>
  (from !== "" && (date === "" || date < from)) || (to !== "" && (date === "" || date > to));

function monthDayOf(date: string): string | null {
  if (date.length < 10) return null;
  if (date[4] === "-" && date[7] === "-") return date.slice(5, 10);
  if (date[2] === "." && date[5] === ".") return parseMonthDay(date.slice(0, 5));
  return null;
}

const joined = (...parts: Array<string | null>) => parts.map((p) => p ?? "").join(" ");

type CacheTest = (c: CacheRecord, i: number) => boolean;

/**
 * The filter's conditions as one test each, only those that can reject a
 * cache, in the order of the checks (cheap membership and flag tests first).
 */
function cacheTests(
  caches: readonly CacheRecord[],
  search: string,
  f: FilterState,
  descriptionMatches: Set<string> | null,
  home: HomePoint | null,
  logMatches: Set<string> | null,
  now: number,
): CacheTest[] {
  const tests: CacheTest[] = [];
  if (f.gcCodes.length > 0) {
    const codes = new Set(f.gcCodes.map((c) => String(c).toUpperCase()));
    tests.push((c) => codes.has(c.gcCode.toUpperCase()));
  }
  if (f.types.length > 0) {
    const types = new Set(f.types);
    tests.push((c) => types.has(c.cacheType));
  }
  if (f.containers.length > 0) {
    const containers = new Set(f.containers);
    tests.push((c) => containers.has(c.container));
  }
  const attributes = f.attributes;
  if (attributes.length > 0) {
    tests.push((c) => attributes.every((w) => c.attributes.some((a) => a.attributeId === w.attributeId && a.inc === w.inc)));
  }
  const availability = availabilityTest(f.availability);
  if (availability) tests.push(availability);
  if (f.foundStatus === "found") tests.push((c) => c.found);
  else if (f.foundStatus === "unfound") tests.push((c) => !c.found);
  if (f.userFlag === "flagged") tests.push((c) => c.userFlag);
  else if (f.userFlag === "unflagged") tests.push((c) => !c.userFlag);
  if (f.personalNoteFilter !== "all") {
    const wantNote = f.personalNoteFilter === "withNote";
    tests.push((c) => (c.personalNote !== null && c.personalNote.trim() !== "") === wantNote);
  }
  const note = f.personalNoteQuery.trim().toLowerCase();
  if (note) tests.push((c) => (c.personalNote ?? "").toLowerCase().includes(note));
  const ranges: Array<[(c: CacheRecord) => number | null, number | null, number | null]> = [
    [(c) => c.difficulty, f.minDifficulty, f.maxDifficulty],
    [(c) => c.terrain, f.minTerrain, f.maxTerrain],
    [(c) => c.favoritePoints, f.minFavorites, f.maxFavorites],
    [(c) => c.elevation, f.minElevation, f.maxElevation],
  ];
  for (const [value, min, max] of ranges) {
    if (min !== null || max !== null) tests.push((c) => !outside(value(c), min, max));
  }
  const center = isDistanceFilterActive(f) ? distanceCenter(f, home) : null;
  if (center) {
    const { minDistanceKm: minKm, maxDistanceKm: maxKm } = f;
    tests.push((c) => {
      if (!hasUsableCoords(c)) return false;
      const km = haversineKm(center.lat, center.lon, c.lat, c.lon);
      return !((minKm !== null && km < minKm) || (maxKm !== null && km > maxKm));
    });
  }
  const area = f.mapArea;
  if (area) tests.push((c) => hasUsableCoords(c) && isInMapArea(c.lat, c.lon, area));
  const nameGroups = effectiveNameRuleGroups(f);
  if (nameGroups.length > 0) {
    const names = lowerNamesOf(caches);
    const matches = nameRuleGroupsTest(nameGroups);
    tests.push((_, i) => matches(names[i]));
  }
  const owner = f.ownerQuery.trim().toLowerCase();
  if (owner) tests.push((c) => joined(c.owner, c.placedBy).toLowerCase().includes(owner));
  const region = f.regionQuery.trim().toLowerCase();
  if (region) tests.push((c) => joined(c.country, c.state).toLowerCase().includes(region));
  const userRules = effectiveUserDataRules(f);
  if (userRules.length > 0) tests.push((c) => userRules.every((r) => matchUserDataRule(c, r)));
  if (f.placedFrom || f.placedTo) tests.push((c) => !outsideDates(dateOf(c.placedDate), f.placedFrom, f.placedTo));
  if (f.foundFrom || f.foundTo || f.foundMonthDay) {
    tests.push((c) => {
      const found = dateOf(c.foundDate);
      if (outsideDates(found, f.foundFrom, f.foundTo)) return false;
      return !(f.foundMonthDay && monthDayOf(found) !== f.foundMonthDay);
    });
  }
  if (f.onlyWithWaypoints) tests.push((c) => c.waypointCount !== 0);
  if (f.onlyWithHint) tests.push((c) => !!c.encodedHints);
  if (f.onlyCorrectedCoords) tests.push((c) => c.hasCorrectedCoords);
  const minDnfs = f.minConsecutiveDnfs;
  if (minDnfs !== null) tests.push((c) => !(c.consecutiveDnfCount < minDnfs));
  const olderThan = f.lastFoundOlderThanDays;
  if (olderThan !== null) tests.push((c) => isLongUnfound(c, olderThan, now));
  if (f.onlyNeedsMaintenance) tests.push((c) => c.hasNeedsMaintenance);
  const staleDays = f.staleDays;
  if (staleDays !== null) {
    tests.push((c) => {
      const days = daysSince(c.importedAt, now);
      return !(days === null || days < staleDays);
    });
  }
  if (f.onlyMissingCoords) tests.push((c) => hasMissingCoords(c));
  if (f.onlyNoLogs) tests.push((c) => !(c.logCount > 0));
  if (descriptionMatches) tests.push((c) => descriptionMatches.has(c.gcCode));
  if (logMatches) tests.push((c) => logMatches.has(c.gcCode));
  const query = search.trim().toLowerCase();
  if (query) {
    const hits = searchHits(caches, query);
    tests.push((_, i) => hits[i] === 1);
  }
  return tests;
}

/**
 * The caches that pass the quick search and every condition of the filter,
 * in the list's order. Only the conditions in force are tested; when none is,
 * the answer is the list itself (lists are never changed in place), so views
 * that keep work per list find theirs again.
 */
export function applyFilter(
  caches: CacheRecord[],
  search: string,
  f: FilterState,
  descriptionMatches: Set<string> | null,
  home: HomePoint | null,
  logMatches: Set<string> | null,
  now: number = Date.now(),
): CacheRecord[] {
  const tests = cacheTests(caches, search, f, descriptionMatches, home, logMatches, now);
  if (tests.length === 0) return caches;
  if (tests.length === 1) return caches.filter(tests[0]);
  const count = tests.length;
  return caches.filter((c, i) => {
    for (let k = 0; k < count; k++) if (!tests[k](c, i)) return false;
    return true;
  });
}
