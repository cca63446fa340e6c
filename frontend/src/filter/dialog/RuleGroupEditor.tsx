import type { ReactNode } from "react";
import { Plus, Trash2 } from "lucide-react";
import type { Combinator, RuleGroup } from "../filterState";
import { newRuleGroupId } from "./ruleIds";
import { useTexts } from "../../ui/context/TextsContext";

export interface RulePlace {
  groupIndex: number;
  ruleIndex: number;
  isFirstOverall: boolean;
}

interface Props<R extends { id: string; combinator: Combinator }> {
  groups: Array<RuleGroup<R>>;
  onChange: (groups: Array<RuleGroup<R>>) => void;
  createRule: (combinator: Combinator) => R;
  renderRuleInputs: (rule: R, update: (patch: Partial<R>) => void, place: RulePlace) => ReactNode;
  isRuleModified?: (rule: R) => boolean;
  alwaysShowFirstRow?: boolean;
  emptyText?: string;
}

const PLACEHOLDER_GROUP = "__placeholder_group__";
const PLACEHOLDER_RULE = "__placeholder_rule__";

/** And/or groups of rules; it knows nothing of a rule's fields beyond its id and combinator. */
export function RuleGroupEditor<R extends { id: string; combinator: Combinator }>(props: Props<R>) {
  const { groups, onChange, createRule } = props;
  const t = useTexts();
  const placeholder = groups.length === 0 && props.alwaysShowFirstRow === true;
  const shown: Array<RuleGroup<R>> = placeholder
    ? [{ id: PLACEHOLDER_GROUP, combinator: "and", rules: [{ ...createRule("and"), id: PLACEHOLDER_RULE }] }]
    : groups;

  const replaceGroup = (index: number, group: RuleGroup<R>) => onChange(groups.map((g, i) => (i === index ? group : g)));
  const withoutEmpty = (list: Array<RuleGroup<R>>) => list.filter((g) => g.rules.length > 0);

  const addRule = (groupIndex: number) => {
    if (placeholder) {
      onChange([{ id: newRuleGroupId(), combinator: "and", rules: [createRule("and"), createRule("and")] }]);
      return;
    }
    const g = groups[groupIndex];
    replaceGroup(groupIndex, { ...g, rules: [...g.rules, createRule("and")] });
  };

  const addGroup = () => {
    if (placeholder) {
      onChange([
        { id: newRuleGroupId(), combinator: "and", rules: [createRule("and")] },
        { id: newRuleGroupId(), combinator: "or", rules: [createRule("and")] },
      ]);
    } else if (groups.length === 0) {
      onChange([{ id: newRuleGroupId(), combinator: "and", rules: [createRule("and")] }]);
    } else {
      onChange([...groups, { id: newRuleGroupId(), combinator: "or", rules: [createRule("and")] }]);
    }
  };

  const updateRule = (groupIndex: number, ruleIndex: number, patch: Partial<R>) => {
    if (placeholder) {
      onChange([{ id: newRuleGroupId(), combinator: "and", rules: [{ ...createRule("and"), ...patch }] }]);
      return;
    }
    const g = groups[groupIndex];
    replaceGroup(groupIndex, { ...g, rules: g.rules.map((r, i) => (i === ruleIndex ? { ...r, ...patch } : r)) });
  };

  const removeRule = (groupIndex: number, ruleIndex: number) => {
    if (placeholder) return;
    onChange(withoutEmpty(groups.map((g, gi) => (gi === groupIndex ? { ...g, rules: g.rules.filter((_, ri) => ri !== ruleIndex) } : g))));
  };

  if (shown.length === 0) {
    return (
      <div className="filter-adv-empty">
        {props.emptyText && <div>{props.emptyText}</div>}
        <button type="button" className="btn btn-secondary btn-xs" onClick={addGroup}>
          <Plus size={13} aria-hidden />
          {t.filterAdvAddRule}
        </button>
      </div>
    );
  }

  const multi = shown.length > 1;
  const combinatorSelect = (value: Combinator, className: string, onPick: (c: Combinator) => void) => (
    <select className={`filter-select ${className}`} aria-label={t.filterCombLabel} value={value} onChange={(e) => onPick(e.target.value as Combinator)}>
      <option value="and">{t.filterCombAnd}</option>
      <option value="or">{t.filterCombOr}</option>
    </select>
  );

  const rulesList = (group: RuleGroup<R>, gi: number) => (
    <div className="desc-rules-list">
      {group.rules.map((rule, ri) => {
        const removable = multi || group.rules.length > 1 || (!placeholder && (props.isRuleModified?.(rule) ?? true));
        return (
          <div className="desc-rule-row" key={rule.id}>
            {group.rules.length > 1 &&
              (ri === 0 ? (
                <span className="desc-rule-comb-spacer" />
              ) : (
                combinatorSelect(rule.combinator, "desc-rule-comb", (c) => updateRule(gi, ri, { combinator: c } as Partial<R>))
              ))}
            {props.renderRuleInputs(rule, (patch) => updateRule(gi, ri, patch), { groupIndex: gi, ruleIndex: ri, isFirstOverall: gi === 0 && ri === 0 })}
            {removable && (
              <button type="button" className="icon-btn desc-rule-remove" title={t.filterAdvRemoveRule} aria-label={t.filterAdvRemoveRule} onClick={() => removeRule(gi, ri)}>
                <Trash2 size={13} aria-hidden />
              </button>
            )}
          </div>
        );
      })}
    </div>
  );

  return (
    <div className="rule-groups">
      <div className="rule-groups-stack">
        {shown.map((group, gi) => (
          <div className="rule-group-block" key={group.id}>
            {gi > 0 && (
              <div className="rule-group-connector">
                <span className="rule-group-connector-line" />
                {combinatorSelect(group.combinator, "rule-group-comb-select", (c) => replaceGroup(gi, { ...group, combinator: c }))}
                <span className="rule-group-connector-line" />
              </div>
            )}
            {multi ? (
              <div className="rule-group-card">
                <div className="rule-group-header">
                  <span className="rule-group-badge">({t.filterGroupLabel(gi + 1)})</span>
                  <div className="rule-group-header-actions">
                    <button type="button" className="btn btn-secondary btn-xs" onClick={() => addRule(gi)}>
                      <Plus size={12} aria-hidden />
                      {t.filterAdvAddRule}
                    </button>
                    <button
                      type="button"
                      className="icon-btn desc-rule-remove"
                      title={t.filterRemoveGroup}
                      aria-label={t.filterRemoveGroup}
                      onClick={() => onChange(groups.filter((_, i) => i !== gi))}
                    >
                      <Trash2 size={13} aria-hidden />
                    </button>
                  </div>
                </div>
                {rulesList(group, gi)}
              </div>
            ) : (
              rulesList(group, gi)
            )}
          </div>
        ))}
      </div>
      <div className="rule-groups-footer-actions">
        {!multi && (
          <button type="button" className="btn btn-secondary btn-xs" onClick={() => addRule(0)}>
            <Plus size={12} aria-hidden />
            {t.filterAdvAddRule}
          </button>
        )}
        <button type="button" className="btn btn-secondary btn-xs" onClick={addGroup}>
          <Plus size={12} aria-hidden />
          {t.filterAddGroup}
        </button>
      </div>
    </div>
  );
}
