// The filter object of the cache list: every key always present, every value
// a plain datum, so a filter can be stored, compared and handed around as JSON.
import type { MapArea } from "../domain/areas";

export type { MapArea };
export type Combinator = "and" | "or";
export type TextOperator = "contains" | "notContains";

export interface NameFilterRule {
  id: string;
  operator: TextOperator;
  term: string;
  combinator: Combinator;
}

export interface DescriptionRule {
  id: string;
  field: "short" | "long" | "both";
  operator: TextOperator;
  term: string;
  combinator: Combinator;
}

export interface LogRule {
  id: string;
  logType: string;
  operator: TextOperator;
  term: string;
  combinator: Combinator;
}

export type UserDataField = "userData1" | "userData2" | "userData3" | "userData4" | "any";
export type UserDataOperator = "contains" | "notContains" | "equals" | "isEmpty" | "isNotEmpty";

export interface UserDataFilterRule {
  id: string;
  field: UserDataField;
  operator: UserDataOperator;
  term: string;
}

export interface RuleGroup<R> {
  id: string;
  combinator: Combinator;
  rules: R[];
}

export type NameFilterGroup = RuleGroup<NameFilterRule>;
export type DescriptionRuleGroup = RuleGroup<DescriptionRule>;
export type LogRuleGroup = RuleGroup<LogRule>;

export interface AttributeWish {
  attributeId: number;
  inc: boolean;
}

export interface FilterState {
  types: string[];
  containers: string[];
  attributes: AttributeWish[];
  availability: string;
  foundStatus: string;
  userFlag: "all" | "flagged" | "unflagged";
  personalNoteFilter: "all" | "withNote" | "withoutNote";
  personalNoteQuery: string;
  minDifficulty: number | null;
  maxDifficulty: number | null;
  minTerrain: number | null;
  maxTerrain: number | null;
  minFavorites: number | null;
  maxFavorites: number | null;
  minElevation: number | null;
  maxElevation: number | null;
  distanceCenterMode: "home" | "custom";
  distanceCenterLat: number | null;
  distanceCenterLon: number | null;
  distanceCenterLabel: string;
  minDistanceKm: number | null;
  maxDistanceKm: number | null;
  mapArea: MapArea | null;
  gcCodes: string[];
  nameRuleGroups: NameFilterGroup[];
  ownerQuery: string;
  regionQuery: string;
  placedFrom: string;
  placedTo: string;
  foundFrom: string;
  foundTo: string;
  foundMonthDay: string;
  onlyWithWaypoints: boolean;
  onlyWithHint: boolean;
  onlyCorrectedCoords: boolean;
  descriptionRuleGroups: DescriptionRuleGroup[];
  userDataRules: UserDataFilterRule[];
  minConsecutiveDnfs: number | null;
  lastFoundOlderThanDays: number | null;
  onlyNeedsMaintenance: boolean;
  logRuleGroups: LogRuleGroup[];
  staleDays: number | null;
  onlyMissingCoords: boolean;
  onlyNoLogs: boolean;
}

/** A fresh default filter; every call gives new empty lists, so no caller can change another's. */
export function newDefaultFilter(): FilterState {
  return {
    types: [],
    containers: [],
    attributes: [],
    availability: "all",
    foundStatus: "all",
    userFlag: "all",
    personalNoteFilter: "all",
    personalNoteQuery: "",
    minDifficulty: null,
    maxDifficulty: null,
    minTerrain: null,
    maxTerrain: null,
    minFavorites: null,
    maxFavorites: null,
    minElevation: null,
    maxElevation: null,
    distanceCenterMode: "home",
    distanceCenterLat: null,
    distanceCenterLon: null,
    distanceCenterLabel: "",
    minDistanceKm: null,
    maxDistanceKm: null,
    mapArea: null,
    gcCodes: [],
    nameRuleGroups: [],
    ownerQuery: "",
    regionQuery: "",
    placedFrom: "",
    placedTo: "",
    foundFrom: "",
    foundTo: "",
    foundMonthDay: "",
    onlyWithWaypoints: false,
    onlyWithHint: false,
    onlyCorrectedCoords: false,
    descriptionRuleGroups: [],
    userDataRules: [],
    minConsecutiveDnfs: null,
    lastFoundOlderThanDays: null,
    onlyNeedsMaintenance: false,
    logRuleGroups: [],
    staleDays: null,
    onlyMissingCoords: false,
    onlyNoLogs: false,
  };
}

/** The default filter; frozen so that nothing can change it by accident. Copy it with `newDefaultFilter`. */
export const defaultFilter: Readonly<FilterState> = Object.freeze(newDefaultFilter());

export interface HomePoint {
  lat: number;
  lon: number;
}
