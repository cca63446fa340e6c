// The lenient reader of stored filters: presets in the settings file, filters
// handed over by macros and by other dialogs, and filters of older layouts all
// become a complete, valid FilterState. It never throws.
import {
  newDefaultFilter,
  type AttributeWish,
  type DescriptionRule,
  type FilterState,
  type LogRule,
  type MapArea,
  type NameFilterRule,
  type RuleGroup,
  type UserDataField,
  type UserDataFilterRule,
  type UserDataOperator,
} from "./filterState";
import { parseMonthDay } from "./monthDay";

type Rec = Record<string, unknown>;

const isObject = (v: unknown): v is Rec => typeof v === "object" && v !== null && !Array.isArray(v);
const isText = (v: unknown): v is string => typeof v === "string";
const isFiniteNumber = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
const objects = (v: unknown): Rec[] => (Array.isArray(v) ? v.filter(isObject) : []);
const text = (v: unknown) => (isText(v) ? v : "");
const combinator = (v: unknown) => (v === "or" ? "or" : "and");
const textOperator = (v: unknown) => (v === "notContains" ? "notContains" : "contains");
const keptId = (v: unknown, fallback: () => string) => (isText(v) && v !== "" ? v : fallback());
const finiteOrNull = (v: unknown) => (isFiniteNumber(v) ? v : null);
const inRangeOrNull = (v: unknown, limit: number) => (isFiniteNumber(v) && Math.abs(v) <= limit ? v : null);
const nonNegativeOrNull = (v: unknown) => (isFiniteNumber(v) && v >= 0 ? v : null);
const countOrNull = (v: unknown) => (isFiniteNumber(v) && v >= 1 ? Math.floor(v) : null);

export function normalizeNameRule(value: unknown, index: number): NameFilterRule {
  const v = isObject(value) ? value : {};
  return {
    id: keptId(v.id, () => `name_rule_${index}_${Date.now()}`),
    operator: textOperator(v.operator),
    term: text(v.term),
    combinator: combinator(v.combinator),
  };
}

const DESCRIPTION_FIELDS = ["short", "long", "both"] as const;

export function normalizeDescriptionRule(value: unknown, index: number): DescriptionRule {
  const v = isObject(value) ? value : {};
  const field = DESCRIPTION_FIELDS.find((f) => f === v.field) ?? "long";
  return {
    id: keptId(v.id, () => `rule_${index}_${Date.now()}`),
    field,
    operator: textOperator(v.operator),
    term: text(v.term),
    combinator: combinator(v.combinator),
  };
}

export function normalizeLogRule(value: unknown, index: number): LogRule {
  const v = isObject(value) ? value : {};
  return {
    id: keptId(v.id, () => `log_rule_${index}_${Date.now()}`),
    logType: isText(v.logType) && v.logType.trim() !== "" ? v.logType : "all",
    operator: textOperator(v.operator),
    term: text(v.term),
    combinator: combinator(v.combinator),
  };
}

function groupsFrom<R>(list: unknown[], idPrefix: string, rule: (v: unknown, i: number) => R): Array<RuleGroup<R>> {
  return list.filter(isObject).map((g, index) => ({
    id: keptId(g.id, () => `${idPrefix}${index}_${Date.now()}`),
    combinator: combinator(g.combinator),
    rules: objects(g.rules).map(rule),
  }));
}

function legacyGroup<R>(id: string, rules: R[]): Array<RuleGroup<R>> {
  return rules.length > 0 ? [{ id, combinator: "and", rules }] : [];
}

function nameGroups(v: Rec): FilterState["nameRuleGroups"] {
  if (Array.isArray(v.nameRuleGroups)) return groupsFrom(v.nameRuleGroups, "name_grp_", normalizeNameRule);
  const now = Date.now();
  if (Array.isArray(v.nameRules) && v.nameRules.length > 0) {
    return legacyGroup(`name_grp_legacy_${now}`, objects(v.nameRules).map(normalizeNameRule));
  }
  if (isText(v.nameQuery) && v.nameQuery.trim() !== "") {
    return legacyGroup(`name_grp_legacy_${now}`, [
      { id: `name_legacy_${now}`, operator: textOperator(v.nameOperator), term: v.nameQuery, combinator: "and" },
    ]);
  }
  return [];
}

function descriptionGroups(v: Rec): FilterState["descriptionRuleGroups"] {
  if (Array.isArray(v.descriptionRuleGroups)) return groupsFrom(v.descriptionRuleGroups, "desc_grp_", normalizeDescriptionRule);
  if (Array.isArray(v.descriptionRules) && v.descriptionRules.length > 0) {
    return legacyGroup(`desc_grp_legacy_${Date.now()}`, objects(v.descriptionRules).map(normalizeDescriptionRule));
  }
  return [];
}

function logGroups(v: Rec): FilterState["logRuleGroups"] {
  if (Array.isArray(v.logRuleGroups)) return groupsFrom(v.logRuleGroups, "log_grp_", normalizeLogRule);
  const term = text(v.logTextQuery);
  const logType = isText(v.logTypeFilter) && v.logTypeFilter.trim() !== "" ? v.logTypeFilter : "all";
  if (term.trim() === "" && logType === "all") return [];
  const now = Date.now();
  return legacyGroup(`log_grp_legacy_${now}`, [
    { id: `log_legacy_${now}`, logType, operator: textOperator(v.logTextOperator), term, combinator: "and" },
  ]);
}

const USER_DATA_FIELDS: UserDataField[] = ["userData1", "userData2", "userData3", "userData4", "any"];
const USER_DATA_OPERATORS: UserDataOperator[] = ["contains", "notContains", "equals", "isEmpty", "isNotEmpty"];

function userDataRules(v: Rec): UserDataFilterRule[] {
  if (Array.isArray(v.userDataRules)) {
    return objects(v.userDataRules).map((r, index) => ({
      id: keptId(r.id, () => `ud_rule_${index}_${Date.now()}`),
      field: USER_DATA_FIELDS.find((f) => f === r.field) ?? "userData1",
      operator: USER_DATA_OPERATORS.find((o) => o === r.operator) ?? "contains",
      term: text(r.term),
    }));
  }
  const now = Date.now();
  const rules: UserDataFilterRule[] = [];
  if (isText(v.userDataQuery) && v.userDataQuery.trim() !== "") {
    rules.push({ id: `ud_legacy_query_${now}`, field: "any", operator: "contains", term: v.userDataQuery.trim() });
  }
  if (v.onlyWithUserData === true) rules.push({ id: `ud_legacy_not_empty_${now}`, field: "any", operator: "isNotEmpty", term: "" });
  return rules;
}

export function normalizeMapArea(value: unknown): MapArea | null {
  if (!isObject(value)) return null;
  if (value.kind === "rect") {
    const { south, west, north, east } = value;
    if (![south, west, north, east].every(isFiniteNumber)) return null;
    const [s, n, w, e] = [south, north, west, east] as number[];
    return { kind: "rect", south: Math.min(s, n), west: Math.min(w, e), north: Math.max(s, n), east: Math.max(w, e) };
  }
  if (value.kind === "circle") {
    const { lat, lon, radiusKm } = value;
    if (!isFiniteNumber(lat) || !isFiniteNumber(lon) || !isFiniteNumber(radiusKm) || radiusKm <= 0) return null;
    return { kind: "circle", lat, lon, radiusKm };
  }
  if (value.kind === "polygon" && Array.isArray(value.points)) {
    const points = objects(value.points)
      .filter((p) => isFiniteNumber(p.lat) && isFiniteNumber(p.lon))
      .map((p) => ({ lat: p.lat as number, lon: p.lon as number }));
    return points.length >= 3 ? { kind: "polygon", points } : null;
  }
  return null;
}

function gcCodes(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  for (const v of value) {
    if (!isText(v) || v.trim() === "") continue;
    seen.add(v.trim().toUpperCase());
  }
  return [...seen];
}

function attributes(value: unknown): AttributeWish[] {
  if (!Array.isArray(value)) return [];
  return value.map((a) => {
    const r = isObject(a) ? a : {};
    return { attributeId: r.attributeId as number, inc: r.inc as boolean };
  });
}

export function normalizeFilter(value: unknown): FilterState {
  const f = newDefaultFilter();
  if (!isObject(value)) return f;
  const v = value;
  f.types = Array.isArray(v.types) ? [...(v.types as string[])] : [];
  f.containers = Array.isArray(v.containers) ? [...(v.containers as string[])] : [];
  f.attributes = attributes(v.attributes);
  // Texts outside the listed choices pass (they filter nothing but count as a
  // section); a value that is not a text at all would break the comparisons.
  f.availability = isText(v.availability) ? v.availability : "all";
  f.foundStatus = isText(v.foundStatus) ? v.foundStatus : "all";
  f.userFlag = v.userFlag === "flagged" || v.userFlag === "unflagged" ? v.userFlag : "all";
  f.personalNoteFilter = v.personalNoteFilter === "withNote" || v.personalNoteFilter === "withoutNote" ? v.personalNoteFilter : "all";
  f.personalNoteQuery = text(v.personalNoteQuery);
  // Bounds must be numbers: a text from a preset or a macro would otherwise
  // compare as text (or not at all) without anyone noticing.
  f.minDifficulty = finiteOrNull(v.minDifficulty);
  f.maxDifficulty = finiteOrNull(v.maxDifficulty);
  f.minTerrain = finiteOrNull(v.minTerrain);
  f.maxTerrain = finiteOrNull(v.maxTerrain);
  f.minFavorites = finiteOrNull(v.minFavorites);
  f.maxFavorites = finiteOrNull(v.maxFavorites);
  f.minElevation = finiteOrNull(v.minElevation);
  f.maxElevation = finiteOrNull(v.maxElevation);
  f.distanceCenterMode = v.distanceCenterMode === "custom" ? "custom" : "home";
  f.distanceCenterLat = inRangeOrNull(v.distanceCenterLat, 90);
  f.distanceCenterLon = inRangeOrNull(v.distanceCenterLon, 180);
  f.distanceCenterLabel = text(v.distanceCenterLabel);
  f.minDistanceKm = nonNegativeOrNull(v.minDistanceKm);
  f.maxDistanceKm = nonNegativeOrNull(v.maxDistanceKm);
  f.mapArea = normalizeMapArea(v.mapArea);
  f.gcCodes = gcCodes(v.gcCodes);
  f.nameRuleGroups = nameGroups(v);
  f.ownerQuery = text(v.ownerQuery);
  f.regionQuery = text(v.regionQuery);
  f.placedFrom = text(v.placedFrom);
  f.placedTo = text(v.placedTo);
  f.foundFrom = text(v.foundFrom);
  f.foundTo = text(v.foundTo);
  f.foundMonthDay = isText(v.foundMonthDay) ? (parseMonthDay(v.foundMonthDay) ?? "") : "";
  f.onlyWithWaypoints = Boolean(v.onlyWithWaypoints);
  f.onlyWithHint = Boolean(v.onlyWithHint);
  f.onlyCorrectedCoords = Boolean(v.onlyCorrectedCoords);
  f.descriptionRuleGroups = descriptionGroups(v);
  f.userDataRules = userDataRules(v);
  f.minConsecutiveDnfs = countOrNull(v.minConsecutiveDnfs);
  f.lastFoundOlderThanDays = countOrNull(v.lastFoundOlderThanDays);
  f.onlyNeedsMaintenance = Boolean(v.onlyNeedsMaintenance);
  f.logRuleGroups = logGroups(v);
  f.staleDays = countOrNull(v.staleDays);
  f.onlyMissingCoords = Boolean(v.onlyMissingCoords);
  f.onlyNoLogs = Boolean(v.onlyNoLogs);
  return f;
}
