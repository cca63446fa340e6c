// Ids of rules and groups made in the dialog: they only tell editor rows apart.
import type { DescriptionRule, LogRule, NameFilterRule, UserDataFilterRule, Combinator } from "../filterState";

function randomSuffix(): string {
  return Math.random().toString(36).slice(2, 7);
}

export function newRuleGroupId(prefix = "grp"): string {
  return `${prefix}_${Date.now()}_${randomSuffix()}`;
}

export const newNameRule = (combinator: Combinator): NameFilterRule => ({
  id: newRuleGroupId("name_rule"),
  operator: "contains",
  term: "",
  combinator,
});

export const newDescriptionRule = (combinator: Combinator): DescriptionRule => ({
  id: newRuleGroupId("rule"),
  field: "long",
  operator: "contains",
  term: "",
  combinator,
});

export const newLogRule = (combinator: Combinator): LogRule => ({
  id: newRuleGroupId("log_rule"),
  logType: "all",
  operator: "contains",
  term: "",
  combinator,
});

export const newUserDataRule = (): UserDataFilterRule => ({ id: newRuleGroupId("ud_rule"), field: "userData1", operator: "contains", term: "" });
