// What the dialog hands over on Apply and Save: only the rules that count,
// their terms trimmed. Every other key goes as it is.
import type { CacheRecord } from "../../domain/cacheRecord";
import type { FilterState, RuleGroup } from "../filterState";
import {
  effectiveDescriptionRuleGroups,
  effectiveLogRuleGroups,
  effectiveNameRuleGroups,
  effectiveUserDataRules,
  userDataOperatorTakesTerm,
} from "../ruleGroups";

const trimmedTerms = <R extends { term: string }>(groups: Array<RuleGroup<R>>) =>
  groups.map((g) => ({ ...g, rules: g.rules.map((r) => ({ ...r, term: r.term.trim() })) }));

export function cleanFilter(f: FilterState): FilterState {
  return {
    ...f,
    nameRuleGroups: trimmedTerms(effectiveNameRuleGroups(f)),
    descriptionRuleGroups: trimmedTerms(effectiveDescriptionRuleGroups(f)),
    logRuleGroups: trimmedTerms(effectiveLogRuleGroups(f)),
    userDataRules: effectiveUserDataRules(f).map((r) => ({ ...r, term: userDataOperatorTakesTerm(r.operator) ? r.term.trim() : "" })),
  };
}

export interface ValueCount {
  value: string;
  count: number;
}

/** Caches per exact text, most frequent first, ties in order of first occurrence; empty texts left out. */
export function countValues(caches: CacheRecord[], field: "cacheType" | "container"): ValueCount[] {
  const counts = new Map<string, number>();
  for (const c of caches) {
    const v = c[field];
    if (v) counts.set(v, (counts.get(v) ?? 0) + 1);
  }
  // Map keeps insertion order and the sort is stable, so ties stay in order of first occurrence.
  return [...counts].map(([value, count]) => ({ value, count })).sort((a, b) => b.count - a.count);
}

/** Caches per attribute id, carried with either sense. */
export function countAttributes(caches: CacheRecord[]): Map<number, number> {
  const counts = new Map<number, number>();
  for (const c of caches) {
    const seen = new Set<number>();
    for (const a of c.attributes) {
      if (seen.has(a.attributeId)) continue;
      seen.add(a.attributeId);
      counts.set(a.attributeId, (counts.get(a.attributeId) ?? 0) + 1);
    }
  }
  return counts;
}
