import type { FilterState, LogRule } from "../filterState";
import { isAnyLogType } from "../ruleGroups";
import { CheckPills, ChipRow, ClearLink, numberText, readCount, Section, TextRuleInputs, type UpdateFilter } from "./fields";
import { newLogRule } from "./ruleIds";
import { RuleGroupEditor } from "./RuleGroupEditor";
import { useTexts } from "../../ui/context/TextsContext";

const DNF_COUNTS = [1, 2, 3, 4, 5];
const LAST_FOUND_DAYS = [90, 180, 365, 730];
const STALE_DAYS = [30, 90, 180, 365];
// The site's own log type names, shown as they are.
const LOG_TYPES = ["all", "Found it", "Didn't find it", "Needs Maintenance", "Needs Archived", "Owner Maintenance", "Write note", "Temporarily Disable Listing"];

function CountInput({ value, max, placeholder, onChange }: { value: number | null; max: number; placeholder: string; onChange: (v: number | null) => void }) {
  return (
    <input
      type="number"
      className="modal-input filter-log-num-input"
      min={1}
      max={max}
      placeholder={placeholder}
      value={numberText(value)}
      onChange={(e) => onChange(readCount(e.target.value))}
    />
  );
}

export function LogsTab({ filter: f, update }: { filter: FilterState; update: UpdateFilter }) {
  const t = useTexts();
  const days = (n: number) => `> ${n} ${t.filterDaysUnit}`;
  const logModified = (r: LogRule) => r.term !== "" || r.operator !== "contains" || !isAnyLogType(r.logType);
  return (
    <div className="filter-logs-tab">
      <Section
        title={t.filterLogDnfHeading}
        action={f.minConsecutiveDnfs !== null && <ClearLink label={t.filterSelectClear} onClick={() => update({ minConsecutiveDnfs: null })} />}
      >
        <div className="filter-adv-hint">{t.filterLogDnfHint}</div>
        <div className="filter-log-preset-row">
          <ChipRow values={DNF_COUNTS} value={f.minConsecutiveDnfs} label={(n) => `≥ ${n} DNF`} onChange={(minConsecutiveDnfs) => update({ minConsecutiveDnfs })} />
          <CountInput value={f.minConsecutiveDnfs} max={50} placeholder={t.filterLogCustomCountPlaceholder} onChange={(minConsecutiveDnfs) => update({ minConsecutiveDnfs })} />
        </div>
      </Section>
      <Section
        title={t.filterLogLastFoundHeading}
        action={f.lastFoundOlderThanDays !== null && <ClearLink label={t.filterSelectClear} onClick={() => update({ lastFoundOlderThanDays: null })} />}
      >
        <div className="filter-adv-hint">{t.filterLogLastFoundHint}</div>
        <div className="filter-log-preset-row">
          <ChipRow values={LAST_FOUND_DAYS} value={f.lastFoundOlderThanDays} label={days} onChange={(lastFoundOlderThanDays) => update({ lastFoundOlderThanDays })} />
          <CountInput value={f.lastFoundOlderThanDays} max={10000} placeholder={t.filterDaysPlaceholder} onChange={(lastFoundOlderThanDays) => update({ lastFoundOlderThanDays })} />
        </div>
      </Section>
      <Section
        title={t.filterLogTextHeading}
        action={f.logRuleGroups.length > 0 && <ClearLink label={t.filterSelectClear} onClick={() => update({ logRuleGroups: [] })} />}
      >
        <div className="filter-adv-hint">{t.filterLogTextHint}</div>
        <RuleGroupEditor
          groups={f.logRuleGroups}
          onChange={(logRuleGroups) => update({ logRuleGroups })}
          createRule={newLogRule}
          isRuleModified={logModified}
          alwaysShowFirstRow
          renderRuleInputs={(rule, change) => (
            <>
              <select className="filter-select desc-rule-field" value={rule.logType} onChange={(e) => change({ logType: e.target.value })}>
                {LOG_TYPES.map((type) => (
                  <option key={type} value={type}>
                    {type === "all" ? t.filterLogTypeAll : type}
                  </option>
                ))}
              </select>
              <TextRuleInputs rule={rule} placeholder={t.filterLogTextPlaceholder} t={t} change={change} />
            </>
          )}
        />
      </Section>
      <Section title={t.filterHygieneHeading} action={f.staleDays !== null && <ClearLink label={t.filterSelectClear} onClick={() => update({ staleDays: null })} />}>
        <div className="filter-log-preset-row">
          <span className="filter-inline-label">{t.filterStaleLabel}:</span>
          <ChipRow values={STALE_DAYS} value={f.staleDays} label={days} onChange={(staleDays) => update({ staleDays })} />
          <CountInput value={f.staleDays} max={10000} placeholder={t.filterDaysPlaceholder} onChange={(staleDays) => update({ staleDays })} />
        </div>
        <CheckPills
          className="filter-checkbox-stack"
          filter={f}
          update={update}
          items={[
            ["onlyNeedsMaintenance", t.filterOnlyNeedsMaint],
            ["onlyMissingCoords", t.filterOnlyMissingCoords],
            ["onlyNoLogs", t.filterOnlyNoLogs],
          ]}
        />
      </Section>
    </div>
  );
}
