import { memo, useCallback } from "react";
import { Funnel, Pentagon } from "lucide-react";
import { AttributePicker } from "../../attributes/AttributePicker";
import { cacheTypeBadge } from "../../domain/cacheTypes";
import { formatDistance } from "../../domain/numbers";
import type { UiTextTable } from "../../i18n/uiTexts";
import type { FilterState, HomePoint, MapArea, NameFilterRule } from "../filterState";
import { parseMonthDay } from "../monthDay";
import type { ValueCount } from "./cleanFilter";
import { DistanceBlock } from "./DistanceBlock";
import { CheckPills, ClearLink, Field, NumberField, numberText, readNumber, Section, TextRuleInputs, type UpdateFilter } from "./fields";
import { newNameRule } from "./ruleIds";
import { RuleGroupEditor } from "./RuleGroupEditor";
import { useTexts } from "../../ui/context/TextsContext";

// The picker draws every attribute tile; it renders again only when its own inputs change, not on each keystroke elsewhere.
const Attributes = memo(AttributePicker);

const RATING_STEPS = [1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5];

interface Props {
  filter: FilterState;
  typeCounts: ValueCount[];
  containerCounts: ValueCount[];
  attributeCounts: ReadonlyMap<number, number>;
  customText: string;
  monthDayText: string;
  homeCoords: HomePoint | null;
  lang: string;
  update: UpdateFilter;
  onCustomTextChange: (text: string) => void;
  onMonthDayTextChange: (text: string) => void;
  onOpenSettings?: () => void;
}

function areaBadge(area: MapArea, lang: string, t: UiTextTable): string {
  if (area.kind === "rect") return t.mapAreaBadgeRect;
  if (area.kind === "circle") return t.mapAreaBadgeCircle(formatDistance(area.radiusKm, lang));
  return t.mapAreaBadgePolygon(area.points.length);
}

const toggled = (list: string[], value: string) => (list.includes(value) ? list.filter((v) => v !== value) : [...list, value]);

function PillGrid({ items, selected, withDot, onToggle }: { items: ValueCount[]; selected: string[]; withDot: boolean; onToggle: (v: string) => void }) {
  return (
    <div className="filter-pill-grid">
      {items.map(({ value, count }) => {
        const active = selected.includes(value);
        return (
          <button type="button" key={value} className={`filter-toggle-pill${active ? " active" : ""}`} aria-pressed={active} onClick={() => onToggle(value)}>
            {withDot && <span className="filter-color-dot" style={{ background: cacheTypeBadge(value).hex }} />}
            {value}
            <span className="filter-pill-count">{count}</span>
          </button>
        );
      })}
    </div>
  );
}

function RatingSelect({ id, label, value, onChange }: { id: string; label: string; value: number | null; onChange: (v: number | null) => void }) {
  return (
    <Field label={label} htmlFor={id}>
      <select id={id} className="filter-select" value={numberText(value)} onChange={(e) => onChange(readNumber(e.target.value))}>
        <option value="">–</option>
        {RATING_STEPS.map((s) => (
          <option key={s} value={String(s)}>
            {s.toFixed(1)}
          </option>
        ))}
      </select>
    </Field>
  );
}

function TextField({ id, label, value, placeholder, onChange }: { id: string; label: string; value: string; placeholder?: string; onChange: (v: string) => void }) {
  return (
    <Field label={label} htmlFor={id}>
      <input id={id} type="text" className="modal-input" autoComplete="off" spellCheck={false} placeholder={placeholder} value={value} onChange={(e) => onChange(e.target.value)} />
    </Field>
  );
}

function DateField({ id, label, value, onChange }: { id: string; label: string; value: string; onChange: (v: string) => void }) {
  return (
    <Field label={label} htmlFor={id}>
      <input id={id} type="date" className="modal-input" value={value} onChange={(e) => onChange(e.target.value)} />
    </Field>
  );
}

export function StandardTab(props: Props) {
  const { filter: f, update, lang } = props;
  const t = useTexts();
  const nameModified = (r: NameFilterRule) => r.term !== "" || r.operator !== "contains";
  const setAttributes = useCallback((attributes: FilterState["attributes"]) => update({ attributes }), [update]);
  return (
    <>
      {f.mapArea && (
        <div className="filter-map-area-banner">
          <span className="filter-map-area-banner-left">
            <Pentagon size={14} aria-hidden />
            {t.filterMapAreaActiveLabel}: {areaBadge(f.mapArea, lang, t)}
          </span>
          <button type="button" className="btn btn-secondary btn-xs" onClick={() => update({ mapArea: null })}>
            {t.filterMapAreaRemoveBtn}
          </button>
        </div>
      )}
      {f.gcCodes.length > 0 && (
        <div className="filter-map-area-banner filter-gc-codes-banner">
          <span className="filter-map-area-banner-left">
            <Funnel size={14} aria-hidden />
            {t.filterGcCodesActiveLabel}: {t.filterGcCodesActiveCount(f.gcCodes.length)}
          </span>
          <button type="button" className="btn btn-secondary btn-xs" onClick={() => update({ gcCodes: [] })}>
            {t.filterGcCodesRemoveBtn}
          </button>
        </div>
      )}
      {props.typeCounts.length > 0 && (
        <Section title={t.filterSectionTypes} action={f.types.length > 0 && <ClearLink label={t.filterSelectClear} onClick={() => update({ types: [] })} />}>
          <PillGrid items={props.typeCounts} selected={f.types} withDot onToggle={(v) => update({ types: toggled(f.types, v) })} />
        </Section>
      )}
      {props.containerCounts.length > 0 && (
        <Section
          title={t.filterSectionContainers}
          action={f.containers.length > 0 && <ClearLink label={t.filterSelectClear} onClick={() => update({ containers: [] })} />}
        >
          <PillGrid items={props.containerCounts} selected={f.containers} withDot={false} onToggle={(v) => update({ containers: toggled(f.containers, v) })} />
        </Section>
      )}
      <Section title={t.filterSectionStatus}>
        <div className="form-grid-2">
          <Field label={t.filterAvailabilityLabel} htmlFor="filter-avail">
            <select id="filter-avail" className="filter-select" value={f.availability} onChange={(e) => update({ availability: e.target.value })}>
              <option value="all">{t.filterAvailAll}</option>
              <option value="active">{t.filterAvailActive}</option>
              <option value="disabled">{t.filterAvailDisabled}</option>
              <option value="activeOrDisabled">{t.filterAvailActiveOrDisabled}</option>
              <option value="archived">{t.filterAvailArchived}</option>
              <option value="inactive">{t.filterAvailInactive}</option>
            </select>
          </Field>
          <Field label={t.filterFoundLabel} htmlFor="filter-found">
            <select id="filter-found" className="filter-select" value={f.foundStatus} onChange={(e) => update({ foundStatus: e.target.value })}>
              <option value="all">{t.filterFoundAll}</option>
              <option value="found">{t.filterFoundOnly}</option>
              <option value="unfound">{t.filterUnfoundOnly}</option>
            </select>
          </Field>
          <Field label={t.filterUserFlagLabel} htmlFor="filter-user-flag">
            <select id="filter-user-flag" className="filter-select" value={f.userFlag} onChange={(e) => update({ userFlag: e.target.value as FilterState["userFlag"] })}>
              <option value="all">{t.filterUserFlagAll}</option>
              <option value="flagged">{t.filterUserFlagFlagged}</option>
              <option value="unflagged">{t.filterUserFlagUnflagged}</option>
            </select>
          </Field>
          <Field label={t.filterPersonalNoteLabel} htmlFor="filter-personal-note">
            <select
              id="filter-personal-note"
              className="filter-select"
              value={f.personalNoteFilter}
              onChange={(e) => update({ personalNoteFilter: e.target.value as FilterState["personalNoteFilter"] })}
            >
              <option value="all">{t.filterPersonalNoteAll}</option>
              <option value="withNote">{t.filterPersonalNoteWith}</option>
              <option value="withoutNote">{t.filterPersonalNoteWithout}</option>
            </select>
          </Field>
          <TextField
            id="filter-personal-note-query"
            label={t.filterPersonalNoteQueryLabel}
            placeholder={t.filterPersonalNoteQueryPlaceholder}
            value={f.personalNoteQuery}
            onChange={(personalNoteQuery) => update({ personalNoteQuery })}
          />
        </div>
      </Section>
      <Section title={t.filterSectionDTFav}>
        <div className="filter-grid-6">
          <RatingSelect id="filter-dmin" label={t.filterDiffMin} value={f.minDifficulty} onChange={(minDifficulty) => update({ minDifficulty })} />
          <RatingSelect id="filter-dmax" label={t.filterDiffMax} value={f.maxDifficulty} onChange={(maxDifficulty) => update({ maxDifficulty })} />
          <RatingSelect id="filter-tmin" label={t.filterTerrMin} value={f.minTerrain} onChange={(minTerrain) => update({ minTerrain })} />
          <RatingSelect id="filter-tmax" label={t.filterTerrMax} value={f.maxTerrain} onChange={(maxTerrain) => update({ maxTerrain })} />
          <NumberField id="filter-fmin" label={t.filterFavMin} min={0} step="1" placeholder="0" value={f.minFavorites} onChange={(minFavorites) => update({ minFavorites })} />
          <NumberField id="filter-fmax" label={t.filterFavMax} min={0} step="1" placeholder="∞" value={f.maxFavorites} onChange={(maxFavorites) => update({ maxFavorites })} />
          <NumberField id="filter-ele-min" label={t.filterEleMin} min={-500} max={9000} step="any" placeholder="–" value={f.minElevation} onChange={(minElevation) => update({ minElevation })} />
          <NumberField id="filter-ele-max" label={t.filterEleMax} min={-500} max={9000} step="any" placeholder="∞" value={f.maxElevation} onChange={(maxElevation) => update({ maxElevation })} />
        </div>
      </Section>
      <DistanceBlock
        filter={f}
        customText={props.customText}
        homeCoords={props.homeCoords}
        update={update}
        onCustomTextChange={props.onCustomTextChange}
        onOpenSettings={props.onOpenSettings}
      />
      <Section title={t.filterSectionMeta}>
        <div className="form-field">
          <div className="filter-section-head">
            <label className="modal-label" htmlFor="filter-name">
              {t.filterNameLabel}
            </label>
            {f.nameRuleGroups.length > 0 && <ClearLink label={t.filterSelectClear} onClick={() => update({ nameRuleGroups: [] })} />}
          </div>
          <RuleGroupEditor
            groups={f.nameRuleGroups}
            onChange={(nameRuleGroups) => update({ nameRuleGroups })}
            createRule={newNameRule}
            isRuleModified={nameModified}
            alwaysShowFirstRow
            renderRuleInputs={(rule, change, place) => (
              <TextRuleInputs rule={rule} placeholder={t.filterNamePlaceholder} id={place.isFirstOverall ? "filter-name" : undefined} t={t} change={change} />
            )}
          />
        </div>
        <div className="form-grid-2">
          <TextField id="filter-owner" label={t.colOwner} placeholder={t.filterOwnerPlaceholder} value={f.ownerQuery} onChange={(ownerQuery) => update({ ownerQuery })} />
          <TextField id="filter-region" label={t.detailRegion} placeholder={t.filterRegionPlaceholder} value={f.regionQuery} onChange={(regionQuery) => update({ regionQuery })} />
          <DateField id="filter-from" label={t.filterPlacedFrom} value={f.placedFrom} onChange={(placedFrom) => update({ placedFrom })} />
          <DateField id="filter-to" label={t.filterPlacedTo} value={f.placedTo} onChange={(placedTo) => update({ placedTo })} />
          <DateField id="filter-found-from" label={t.filterFoundFrom} value={f.foundFrom} onChange={(foundFrom) => update({ foundFrom })} />
          <DateField id="filter-found-to" label={t.filterFoundTo} value={f.foundTo} onChange={(foundTo) => update({ foundTo })} />
          <Field label={t.filterFoundMonthDay} htmlFor="filter-found-month-day">
            <input
              id="filter-found-month-day"
              type="text"
              className="modal-input"
              autoComplete="off"
              spellCheck={false}
              placeholder={t.filterFoundMonthDayPlaceholder}
              value={props.monthDayText}
              onChange={(e) => {
                props.onMonthDayTextChange(e.target.value);
                update({ foundMonthDay: parseMonthDay(e.target.value) ?? "" });
              }}
            />
            {props.monthDayText.trim() !== "" && f.foundMonthDay === "" && <div className="modal-error filter-field-error">{t.filterFoundMonthDayInvalid}</div>}
          </Field>
        </div>
      </Section>
      <Section title={t.filterSectionAttributes} action={f.attributes.length > 0 && <ClearLink label={t.filterSelectClear} onClick={() => update({ attributes: [] })} />}>
        <Attributes selected={f.attributes} onChange={setAttributes} countsById={props.attributeCounts} lang={lang} t={t} maxListHeight={220} />
      </Section>
      <Section title={t.filterSectionFlags}>
        <CheckPills
          className="status-checkbox-row"
          filter={f}
          update={update}
          items={[
            ["onlyWithWaypoints", t.filterOnlyWaypoints],
            ["onlyWithHint", t.filterOnlyHint],
            ["onlyCorrectedCoords", t.filterOnlyCorrectedCoords],
          ]}
        />
      </Section>
    </>
  );
}
