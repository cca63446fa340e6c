// Which rules take part in filtering, and the groups of them that the back end
// evaluates (descriptions and logs) in the form its match commands take.
import type {
  Combinator,
  DescriptionRule,
  FilterState,
  LogRule,
  NameFilterRule,
  RuleGroup,
  UserDataFilterRule,
  UserDataOperator,
} from "./filterState";

export const isEffectiveTextRule = (rule: { term: string }) => rule.term.trim() !== "";

export const isAnyLogType = (logType: string) => logType.trim() === "" || logType === "all";

export function isEffectiveLogRule(rule: LogRule): boolean {
  return rule.term.trim() !== "" || !isAnyLogType(rule.logType);
}

export function userDataOperatorTakesTerm(operator: UserDataOperator): boolean {
  return operator !== "isEmpty" && operator !== "isNotEmpty";
}

export function isEffectiveUserDataRule(rule: UserDataFilterRule): boolean {
  return !userDataOperatorTakesTerm(rule.operator) || rule.term.trim() !== "";
}

/**
 * The groups with only their effective rules; groups left empty go. The first
 * kept group and the first kept rule of each group are joined by "and", so a
 * dropped rule never hands its combinator on.
 */
export function effectiveRuleGroups<R extends { combinator: Combinator }>(
  groups: Array<RuleGroup<R>>,
  isEffective: (rule: R) => boolean,
): Array<RuleGroup<R>> {
  const kept: Array<RuleGroup<R>> = [];
  for (const group of groups) {
    const rules = group.rules.filter(isEffective).map((r, i) => (i === 0 && r.combinator !== "and" ? { ...r, combinator: "and" as const } : r));
    if (rules.length === 0) continue;
    kept.push({ ...group, combinator: kept.length === 0 ? "and" : group.combinator, rules });
  }
  return kept;
}

export const effectiveNameRuleGroups = (f: FilterState) => effectiveRuleGroups<NameFilterRule>(f.nameRuleGroups, isEffectiveTextRule);
export const effectiveDescriptionRuleGroups = (f: FilterState) =>
  effectiveRuleGroups<DescriptionRule>(f.descriptionRuleGroups, isEffectiveTextRule);
export const effectiveLogRuleGroups = (f: FilterState) => effectiveRuleGroups<LogRule>(f.logRuleGroups, isEffectiveLogRule);
export const effectiveUserDataRules = (f: FilterState) => f.userDataRules.filter(isEffectiveUserDataRule);

export function countRules(groups: Array<{ rules: unknown[] }>): number {
  return groups.reduce((n, g) => n + g.rules.length, 0);
}

export const hasLogRules = (f: FilterState) => effectiveLogRuleGroups(f).length > 0;

export interface DescriptionFilterGroup {
  combinator: Combinator;
  rules: Array<{ field: string; operator: string; term: string; combinator: Combinator }>;
}

export interface LogFilterGroup {
  combinator: Combinator;
  rules: Array<{ text: string; operator: string; logType: string; combinator: Combinator }>;
}

/** The `groups` argument of `match_description_rules`, from effective groups. */
export function descriptionMatchGroups(groups: Array<RuleGroup<DescriptionRule>>): DescriptionFilterGroup[] {
  return groups.map((g, gi) => ({
    combinator: gi === 0 ? "and" : g.combinator,
    rules: g.rules.map((r, ri) => ({ field: r.field, operator: r.operator, term: r.term.trim(), combinator: ri === 0 ? "and" : r.combinator })),
  }));
}

/** The `groups` argument of `match_log_filter`, from effective groups; the term travels as `text`. */
export function logMatchGroups(groups: Array<RuleGroup<LogRule>>): LogFilterGroup[] {
  return groups.map((g, gi) => ({
    combinator: gi === 0 ? "and" : g.combinator,
    rules: g.rules.map((r, ri) => ({
      text: r.term.trim(),
      operator: r.operator,
      logType: r.logType === "" ? "all" : r.logType,
      combinator: ri === 0 ? "and" : r.combinator,
    })),
  }));
}

/** The JSON keys of the two back-end sections of a filter, for keying their match requests. */
export function matchGroupKeys(f: FilterState): { description: string; log: string } {
  return {
    description: JSON.stringify(descriptionMatchGroups(effectiveDescriptionRuleGroups(f))),
    log: JSON.stringify(logMatchGroups(effectiveLogRuleGroups(f))),
  };
}
