// The comparable form of a filter (does the filter in force still equal a
// saved preset?) and the counts behind the filter badges.
import type { FilterState, HomePoint } from "./filterState";
import {
  countRules,
  descriptionMatchGroups,
  effectiveDescriptionRuleGroups,
  effectiveLogRuleGroups,
  effectiveNameRuleGroups,
  effectiveUserDataRules,
  logMatchGroups,
  userDataOperatorTakesTerm,
} from "./ruleGroups";

export const isDistanceFilterActive = (f: FilterState) => f.minDistanceKm !== null || f.maxDistanceKm !== null;

/** The point distances are measured from: the custom centre or the home point; null when that is missing. */
export function distanceCenter(f: FilterState, home: HomePoint | null): HomePoint | null {
  if (f.distanceCenterMode === "custom") {
    const { distanceCenterLat: lat, distanceCenterLon: lon } = f;
    return lat !== null && lon !== null && Number.isFinite(lat) && Number.isFinite(lon) ? { lat, lon } : null;
  }
  return home;
}

const sortedCopy = (list: string[]) => [...list].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));

/** Key order matters: the shell compares the JSON texts of two canonical forms. */
export function canonicalFilter(f: FilterState) {
  const distance = isDistanceFilterActive(f);
  const custom = distance && f.distanceCenterMode === "custom";
  return {
    types: sortedCopy(f.types),
    containers: sortedCopy(f.containers),
    attributes: sortedCopy(f.attributes.map((a) => `${a.attributeId}:${a.inc === true ? "1" : "0"}`)),
    availability: f.availability,
    foundStatus: f.foundStatus,
    userFlag: f.userFlag,
    personalNoteFilter: f.personalNoteFilter,
    personalNoteQuery: f.personalNoteQuery.trim().toLowerCase(),
    minDifficulty: f.minDifficulty,
    maxDifficulty: f.maxDifficulty,
    minTerrain: f.minTerrain,
    maxTerrain: f.maxTerrain,
    minFavorites: f.minFavorites,
    maxFavorites: f.maxFavorites,
    minElevation: f.minElevation,
    maxElevation: f.maxElevation,
    distanceCenterMode: distance ? f.distanceCenterMode : "home",
    distanceCenterLat: custom ? f.distanceCenterLat : null,
    distanceCenterLon: custom ? f.distanceCenterLon : null,
    minDistanceKm: f.minDistanceKm,
    maxDistanceKm: f.maxDistanceKm,
    mapArea: f.mapArea,
    gcCodes: sortedCopy(f.gcCodes.map((c) => c.toUpperCase())),
    nameRuleGroups: effectiveNameRuleGroups(f).map((g) => ({
      combinator: g.combinator,
      rules: g.rules.map((r) => ({ operator: r.operator, term: r.term.trim(), combinator: r.combinator })),
    })),
    ownerQuery: f.ownerQuery.trim(),
    regionQuery: f.regionQuery.trim(),
    placedFrom: f.placedFrom,
    placedTo: f.placedTo,
    foundFrom: f.foundFrom,
    foundTo: f.foundTo,
    foundMonthDay: f.foundMonthDay,
    onlyWithWaypoints: f.onlyWithWaypoints,
    onlyWithHint: f.onlyWithHint,
    onlyCorrectedCoords: f.onlyCorrectedCoords,
    descriptionRuleGroups: descriptionMatchGroups(effectiveDescriptionRuleGroups(f)),
    userDataRules: effectiveUserDataRules(f).map((r) => ({
      field: r.field,
      operator: r.operator,
      term: userDataOperatorTakesTerm(r.operator) ? r.term.trim() : "",
    })),
    minConsecutiveDnfs: f.minConsecutiveDnfs,
    lastFoundOlderThanDays: f.lastFoundOlderThanDays,
    onlyNeedsMaintenance: f.onlyNeedsMaintenance,
    logRuleGroups: logMatchGroups(effectiveLogRuleGroups(f)),
    staleDays: f.staleDays,
    onlyMissingCoords: f.onlyMissingCoords,
    onlyNoLogs: f.onlyNoLogs,
  };
}

export function filtersEqual(a: FilterState, b: FilterState): boolean {
  return JSON.stringify(canonicalFilter(a)) === JSON.stringify(canonicalFilter(b));
}

const point = (on: boolean) => (on ? 1 : 0);
const either = (a: unknown, b: unknown) => point(a !== null || b !== null);

/** The logs tab's share of the count: DNFs, last find, maintenance, log rules, staleness, coordinates, no logs. */
export function countLogsTabFilters(f: FilterState): number {
  return (
    point(f.minConsecutiveDnfs !== null) +
    point(f.lastFoundOlderThanDays !== null) +
    point(f.onlyNeedsMaintenance) +
    countRules(effectiveLogRuleGroups(f)) +
    point(f.staleDays !== null) +
    point(f.onlyMissingCoords) +
    point(f.onlyNoLogs)
  );
}

/** The badge count: one per section in force, one per effective rule. */
export function countActiveFilters(f: FilterState): number {
  return (
    point(f.types.length > 0) +
    point(f.containers.length > 0) +
    point(f.attributes.length > 0) +
    point(f.availability !== "all") +
    point(f.foundStatus !== "all") +
    point(f.userFlag !== "all") +
    point(f.personalNoteFilter !== "all") +
    point(f.personalNoteQuery.trim() !== "") +
    either(f.minDifficulty, f.maxDifficulty) +
    either(f.minTerrain, f.maxTerrain) +
    either(f.minFavorites, f.maxFavorites) +
    point(isDistanceFilterActive(f)) +
    either(f.minElevation, f.maxElevation) +
    point(f.mapArea !== null) +
    point(f.gcCodes.length > 0) +
    countRules(effectiveNameRuleGroups(f)) +
    point(f.ownerQuery.trim() !== "") +
    point(f.regionQuery.trim() !== "") +
    point(f.placedFrom !== "" || f.placedTo !== "") +
    point(f.foundFrom !== "" || f.foundTo !== "") +
    point(f.foundMonthDay !== "") +
    point(f.onlyWithWaypoints) +
    point(f.onlyWithHint) +
    point(f.onlyCorrectedCoords) +
    countRules(effectiveDescriptionRuleGroups(f)) +
    effectiveUserDataRules(f).length +
    countLogsTabFilters(f)
  );
}
