// The shell's hold on the filter until the full filter model arrives: the rule
// groups that the back end evaluates (descriptions and logs), the user-flag
// choice, and the wire form of the match commands. Other filter keys are kept
// as they come, so a complete filter can be stored here unchanged.

import { isInMapArea, type MapArea } from "../../domain/areas";
import { parseMapArea } from "../../map/detachedProtocol";

export type Combinator = "and" | "or";

export interface DescriptionRule {
  id: string;
  field: "short" | "long" | "both";
  operator: "contains" | "notContains";
  term: string;
  combinator: Combinator;
}

export interface LogRule {
  id: string;
  logType: string;
  operator: "contains" | "notContains";
  term: string;
  combinator: Combinator;
}

export interface RuleGroup<R> {
  id: string;
  combinator: Combinator;
  rules: R[];
}

export interface ShellFilter {
  descriptionRuleGroups: Array<RuleGroup<DescriptionRule>>;
  logRuleGroups: Array<RuleGroup<LogRule>>;
  userFlag: "all" | "flagged" | "unflagged";
  [key: string]: unknown;
}

/** A fresh default filter (new empty lists every time). */
export function defaultShellFilter(): ShellFilter {
  return { descriptionRuleGroups: [], logRuleGroups: [], userFlag: "all" };
}

export interface DescriptionFilterGroup {
  combinator: Combinator;
  rules: Array<{ field: string; operator: string; term: string; combinator: Combinator }>;
}

export interface LogFilterGroup {
  combinator: Combinator;
  rules: Array<{ text: string; operator: string; logType: string; combinator: Combinator }>;
}

/** Keeps the effective rules; empty groups go; the first kept group and rule are joined by "and". */
function effectiveGroups<R extends { combinator: Combinator }>(groups: Array<RuleGroup<R>>, effective: (r: R) => boolean) {
  const kept: Array<RuleGroup<R>> = [];
  for (const group of groups) {
    const rules = group.rules.filter(effective).map((r, i) => (i === 0 ? { ...r, combinator: "and" as const } : r));
    if (rules.length) kept.push({ ...group, combinator: kept.length === 0 ? "and" : group.combinator, rules });
  }
  return kept;
}

export function descriptionMatchGroups(filter: ShellFilter): DescriptionFilterGroup[] {
  return effectiveGroups(filter.descriptionRuleGroups, (r) => r.term.trim() !== "").map((g) => ({
    combinator: g.combinator,
    rules: g.rules.map((r) => ({ field: r.field, operator: r.operator, term: r.term.trim(), combinator: r.combinator })),
  }));
}

const isAnyLogType = (logType: string) => logType.trim() === "" || logType === "all";

export function logMatchGroups(filter: ShellFilter): LogFilterGroup[] {
  return effectiveGroups(filter.logRuleGroups, (r) => r.term.trim() !== "" || !isAnyLogType(r.logType)).map((g) => ({
    combinator: g.combinator,
    rules: g.rules.map((r) => ({
      text: r.term.trim(),
      operator: r.operator,
      logType: r.logType === "" ? "all" : r.logType,
      combinator: r.combinator,
    })),
  }));
}

/**
 * The rows that pass the sections evaluated by the back end. A null set
 * restricts nothing; a set that could not be fetched arrives empty and so
 * keeps nothing.
 */
export function applyMatchSets<T extends { gcCode: string }>(
  caches: T[],
  descriptionMatches: Set<string> | null,
  logMatches: Set<string> | null,
): T[] {
  if (!descriptionMatches && !logMatches) return caches;
  return caches.filter(
    (c) => (!descriptionMatches || descriptionMatches.has(c.gcCode)) && (!logMatches || logMatches.has(c.gcCode)),
  );
}

/** The filter points the shell knows of: effective description and log rules, the user-flag choice and the map area. */
export function countShellFilters(filter: ShellFilter): number {
  const rules = (groups: Array<{ rules: unknown[] }>) => groups.reduce((n, g) => n + g.rules.length, 0);
  return (
    rules(descriptionMatchGroups(filter)) +
    rules(logMatchGroups(filter)) +
    (filter.userFlag !== "all" ? 1 : 0) +
    (shellMapArea(filter) ? 1 : 0)
  );
}

/** The map area of the filter, when it holds a well-formed one. */
export function shellMapArea(filter: ShellFilter): MapArea | null {
  return parseMapArea(filter.mapArea);
}

/** The rows inside the filter's map area; all rows without one. */
export function applyShellMapArea<T extends { lat: number; lon: number }>(caches: T[], filter: ShellFilter): T[] {
  const area = shellMapArea(filter);
  return area ? caches.filter((c) => isInMapArea(c.lat, c.lon, area)) : caches;
}
