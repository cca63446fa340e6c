import { Plus } from "lucide-react";
import type { DescriptionRule, FilterState } from "../filterState";
import { TextRuleInputs, type UpdateFilter } from "./fields";
import { newDescriptionRule, newRuleGroupId } from "./ruleIds";
import { RuleGroupEditor } from "./RuleGroupEditor";
import { useTexts } from "../../ui/context/TextsContext";

export function DescriptionTab({ filter: f, update }: { filter: FilterState; update: UpdateFilter }) {
  const t = useTexts();
  const groups = f.descriptionRuleGroups;
  const add = () => {
    if (groups.length === 0) {
      update({ descriptionRuleGroups: [{ id: newRuleGroupId("desc_grp"), combinator: "and", rules: [newDescriptionRule("and")] }] });
      return;
    }
    const last = groups[groups.length - 1];
    update({ descriptionRuleGroups: [...groups.slice(0, -1), { ...last, rules: [...last.rules, newDescriptionRule("and")] }] });
  };
  return (
    <div className="filter-section filter-adv-section">
      <div className="filter-section-head">
        <h4 className="filter-section-title">{t.filterAdvSectionDesc}</h4>
        <button type="button" className="btn btn-primary btn-xs" onClick={add}>
          <Plus size={13} aria-hidden />
          {t.filterAdvAddRule}
        </button>
      </div>
      <div className="filter-adv-hint">{t.filterAdvHint}</div>
      <RuleGroupEditor
        groups={groups}
        onChange={(descriptionRuleGroups) => update({ descriptionRuleGroups })}
        createRule={newDescriptionRule}
        emptyText={t.filterAdvEmpty}
        renderRuleInputs={(rule, change) => (
          <>
            <select className="filter-select desc-rule-field" value={rule.field} onChange={(e) => change({ field: e.target.value as DescriptionRule["field"] })}>
              <option value="short">{t.filterAdvFieldShort}</option>
              <option value="long">{t.filterAdvFieldLong}</option>
              <option value="both">{t.filterAdvFieldBoth}</option>
            </select>
            <TextRuleInputs rule={rule} placeholder={t.filterAdvTermPlaceholder} t={t} change={change} />
          </>
        )}
      />
    </div>
  );
}
