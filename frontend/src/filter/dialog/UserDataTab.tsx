import { Plus, Trash2 } from "lucide-react";
import type { FilterState, UserDataField, UserDataFilterRule, UserDataOperator } from "../filterState";
import { userDataOperatorTakesTerm } from "../ruleGroups";
import { TermInput, type UpdateFilter } from "./fields";
import { newUserDataRule } from "./ruleIds";
import { useTexts } from "../../ui/context/TextsContext";

export function UserDataTab({ filter: f, update }: { filter: FilterState; update: UpdateFilter }) {
  const t = useTexts();
  const rules = f.userDataRules;
  const add = () => update({ userDataRules: [...rules, newUserDataRule()] });
  const change = (id: string, patch: Partial<UserDataFilterRule>) => update({ userDataRules: rules.map((r) => (r.id === id ? { ...r, ...patch } : r)) });
  const addButton = (
    <button type="button" className="btn btn-primary btn-xs" onClick={add}>
      <Plus size={13} aria-hidden />
      {t.filterAdvAddRule}
    </button>
  );
  const fields: Array<[UserDataField, string]> = [
    ["userData1", t.colUserData1],
    ["userData2", t.colUserData2],
    ["userData3", t.colUserData3],
    ["userData4", t.colUserData4],
    ["any", t.filterUserDataFieldAny],
  ];
  const operators: Array<[UserDataOperator, string]> = [
    ["contains", t.filterAdvOpContains],
    ["notContains", t.filterAdvOpNotContains],
    ["equals", t.filterUserDataOpEquals],
    ["isEmpty", t.filterUserDataOpEmpty],
    ["isNotEmpty", t.filterUserDataOpNotEmpty],
  ];
  return (
    <div className="filter-section filter-adv-section">
      <div className="filter-section-head">
        <h4 className="filter-section-title">{t.filterUserDataSection}</h4>
        {addButton}
      </div>
      <div className="filter-adv-hint">{t.filterUserDataHint}</div>
      {rules.length === 0 ? (
        <div className="filter-adv-empty">
          <div>{t.filterUserDataEmpty}</div>
          {addButton}
        </div>
      ) : (
        <div className="desc-rules-list">
          {rules.map((r) => (
            <div className="desc-rule-row" key={r.id}>
              <select className="filter-select desc-rule-field" value={r.field} onChange={(e) => change(r.id, { field: e.target.value as UserDataField })}>
                {fields.map(([value, label]) => (
                  <option key={value} value={value}>
                    {label}
                  </option>
                ))}
              </select>
              <select className="filter-select desc-rule-op" value={r.operator} onChange={(e) => change(r.id, { operator: e.target.value as UserDataOperator })}>
                {operators.map(([value, label]) => (
                  <option key={value} value={value}>
                    {label}
                  </option>
                ))}
              </select>
              {userDataOperatorTakesTerm(r.operator) ? (
                <TermInput value={r.term} placeholder={t.filterAdvTermPlaceholder} onChange={(term) => change(r.id, { term })} />
              ) : (
                <span className="desc-rule-term-spacer" />
              )}
              <button
                type="button"
                className="icon-btn desc-rule-remove"
                title={t.filterAdvRemoveRule}
                aria-label={t.filterAdvRemoveRule}
                onClick={() => update({ userDataRules: rules.filter((x) => x.id !== r.id) })}
              >
                <Trash2 size={13} aria-hidden />
              </button>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
