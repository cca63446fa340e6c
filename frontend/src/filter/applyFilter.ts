// The one pass that decides which caches the table, the map, the exports and
// the statistics see. Everything that does not depend on the cache is worked
// out once per call; the cheap membership and flag tests come first.
import type { CacheRecord } from "../app/data/cacheRecord";
import { isInMapArea } from "../domain/areas";
import { hasUsableCoords } from "../domain/cacheTypes";
import { haversineKm } from "../domain/geo";
import { hasMissingCoords, isLongUnfound } from "../domain/health";
import { daysSince } from "../domain/logs";
import { distanceCenter, isDistanceFilterActive } from "./compareFilters";
import type { FilterState, HomePoint, NameFilterGroup, NameFilterRule, UserDataFilterRule } from "./filterState";
import { parseMonthDay } from "./monthDay";
import { effectiveNameRuleGroups, effectiveUserDataRules } from "./ruleGroups";
import { lowerNamesOf, searchTextsOf } from "./searchText";

export function matchNameRule(lowerName: string, rule: NameFilterRule): boolean {
  const found = lowerName.includes(rule.term.trim().toLowerCase());
  return rule.operator === "notContains" ? !found : found;
}

/** Left to right, no precedence: A or B and C is (A or B) and C; groups fold the same way. */
export function matchNameRuleGroups(lowerName: string, groups: NameFilterGroup[]): boolean {
  let result = true;
  groups.forEach((group, gi) => {
    let value = true;
    group.rules.forEach((rule, ri) => {
      const hit = matchNameRule(lowerName, rule);
      value = ri === 0 ? hit : rule.combinator === "or" ? value || hit : value && hit;
    });
    result = gi === 0 ? value : group.combinator === "or" ? result || value : result && value;
  });
  return result;
}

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

function passesAvailability(c: CacheRecord, availability: string): boolean {
  switch (availability) {
    case "active":
      return c.available && !c.archived;
    case "disabled":
      return !c.available && !c.archived;
    case "activeOrDisabled":
      return !c.archived;
    case "archived":
      return c.archived;
    case "inactive":
      return !c.available || c.archived;
    default:
      return true;
  }
}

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

export function applyFilter(
  caches: CacheRecord[],
  search: string,
  f: FilterState,
  descriptionMatches: Set<string> | null,
  home: HomePoint | null,
  logMatches: Set<string> | null,
  now: number = Date.now(),
): CacheRecord[] {
  const query = search.trim().toLowerCase();
  const nameGroups = effectiveNameRuleGroups(f);
  const owner = f.ownerQuery.trim().toLowerCase();
  const region = f.regionQuery.trim().toLowerCase();
  const note = f.personalNoteQuery.trim().toLowerCase();
  const userRules = effectiveUserDataRules(f);
  const types = f.types.length > 0 ? new Set(f.types) : null;
  const containers = f.containers.length > 0 ? new Set(f.containers) : null;
  const codes = f.gcCodes.length > 0 ? new Set(f.gcCodes.map((c) => String(c).toUpperCase())) : null;
  const center = isDistanceFilterActive(f) ? distanceCenter(f, home) : null;
  const { minDistanceKm: minKm, maxDistanceKm: maxKm } = f;
  const attributes = f.attributes;
  const area = f.mapArea;
  const texts = query ? searchTextsOf(caches) : null;
  const names = nameGroups.length > 0 ? lowerNamesOf(caches) : null;

  return caches.filter((c, i) => {
    if (codes && !codes.has(c.gcCode.toUpperCase())) return false;
    if (types && !types.has(c.cacheType)) return false;
    if (containers && !containers.has(c.container)) return false;
    if (attributes.length > 0 && !attributes.every((w) => c.attributes.some((a) => a.attributeId === w.attributeId && a.inc === w.inc))) {
      return false;
    }
    if (!passesAvailability(c, f.availability)) return false;
    if (f.foundStatus === "found" ? !c.found : f.foundStatus === "unfound" && c.found) return false;
    if (f.userFlag === "flagged" ? !c.userFlag : f.userFlag === "unflagged" && c.userFlag) return false;
    if (f.personalNoteFilter !== "all") {
      const hasNote = c.personalNote !== null && c.personalNote.trim() !== "";
      if (hasNote !== (f.personalNoteFilter === "withNote")) return false;
    }
    if (note && !(c.personalNote ?? "").toLowerCase().includes(note)) return false;
    if (outside(c.difficulty, f.minDifficulty, f.maxDifficulty)) return false;
    if (outside(c.terrain, f.minTerrain, f.maxTerrain)) return false;
    if (outside(c.favoritePoints, f.minFavorites, f.maxFavorites)) return false;
    if (outside(c.elevation, f.minElevation, f.maxElevation)) return false;
    if (center) {
      if (!hasUsableCoords(c)) return false;
      const km = haversineKm(center.lat, center.lon, c.lat, c.lon);
      if ((minKm !== null && km < minKm) || (maxKm !== null && km > maxKm)) return false;
    }
    if (area && !(hasUsableCoords(c) && isInMapArea(c.lat, c.lon, area))) return false;
    if (names && !matchNameRuleGroups(names[i], nameGroups)) return false;
    if (owner && !joined(c.owner, c.placedBy).toLowerCase().includes(owner)) return false;
    if (region && !joined(c.country, c.state).toLowerCase().includes(region)) return false;
    if (userRules.length > 0 && !userRules.every((r) => matchUserDataRule(c, r))) return false;
    if ((f.placedFrom || f.placedTo) && outsideDates(dateOf(c.placedDate), f.placedFrom, f.placedTo)) return false;
    if (f.foundFrom || f.foundTo || f.foundMonthDay) {
      const found = dateOf(c.foundDate);
      if (outsideDates(found, f.foundFrom, f.foundTo)) return false;
      if (f.foundMonthDay && monthDayOf(found) !== f.foundMonthDay) return false;
    }
    if (f.onlyWithWaypoints && c.waypointCount === 0) return false;
    if (f.onlyWithHint && !c.encodedHints) return false;
    if (f.onlyCorrectedCoords && !c.hasCorrectedCoords) return false;
    if (f.minConsecutiveDnfs !== null && c.consecutiveDnfCount < f.minConsecutiveDnfs) return false;
    if (f.lastFoundOlderThanDays !== null && !isLongUnfound(c, f.lastFoundOlderThanDays, now)) return false;
    if (f.onlyNeedsMaintenance && !c.hasNeedsMaintenance) return false;
    if (f.staleDays !== null) {
      const days = daysSince(c.importedAt, now);
      if (days === null || days < f.staleDays) return false;
    }
    if (f.onlyMissingCoords && !hasMissingCoords(c)) return false;
    if (f.onlyNoLogs && c.logCount > 0) return false;
    if (descriptionMatches && !descriptionMatches.has(c.gcCode)) return false;
    if (logMatches && !logMatches.has(c.gcCode)) return false;
    if (texts && !texts[i].includes(query)) return false;
    return true;
  });
}
