import { useMemo, useState } from "react";
import { Search, X } from "lucide-react";
import type { UiTextTable } from "../i18n/uiTexts";
import { AttributeIcon } from "./AttributeIcon";
import { attributeName, type AttributeCategory } from "./catalog";
import { cycleAttribute, removeAttribute, searchCatalog, selectionMap, stateOf, type AttributeChoice, type AttributeState } from "./pickerModel";

interface Props {
  selected: AttributeChoice[];
  onChange: (next: AttributeChoice[]) => void;
  countsById?: ReadonlyMap<number, number>;
  lang: string;
  t: UiTextTable;
  maxListHeight?: number;
}

const CATEGORY_TITLE: Record<AttributeCategory, keyof UiTextTable> = {
  conditions: "attrCatConditions",
  equipment: "attrCatEquipment",
  permissions: "attrCatPermissions",
  facilities: "attrCatFacilities",
  hazards: "attrCatHazards",
};

function incOf(state: AttributeState): boolean | undefined {
  return state === "off" ? undefined : state === "yes";
}

function stateWord(state: AttributeState, lang: string): string {
  if (state === "yes") return lang === "de" ? "Ja" : "Yes";
  if (state === "no") return lang === "de" ? "Nein" : "No";
  return "";
}

/** A searchable grid of attribute icons; each click cycles an attribute through yes, no and off. */
export function AttributePicker({ selected, onChange, countsById, lang, t, maxListHeight = 260 }: Props) {
  const [search, setSearch] = useState("");
  const [hovered, setHovered] = useState<number | null>(null);
  const groups = useMemo(() => searchCatalog(search), [search]);
  const states = useMemo(() => selectionMap(selected), [selected]);
  const countOf = (id: number) => countsById?.get(id) ?? 0;
  const nameOf = (id: number) => attributeName(id, `#${id}`, lang);
  const leave = (id: number) => setHovered((h) => (h === id ? null : h));

  const hoverState = hovered === null ? "off" : stateOf(states, hovered);
  return (
    <div className="attr-picker">
      <div className="attr-picker-search">
        <Search size={14} aria-hidden="true" />
        <input
          className="attr-search-input"
          value={search}
          placeholder={t.filterAttrSearchPlaceholder}
          onChange={(e) => setSearch(e.target.value)}
        />
        {search !== "" && (
          <button type="button" className="icon-btn-clear" title={t.clearSearch} aria-label={t.clearSearch} onClick={() => setSearch("")}>
            <X size={13} />
          </button>
        )}
      </div>

      {selected.length > 0 && (
        <div className="attr-selected-strip">
          {selected.map((s) => (
            <span key={s.attributeId} className={`attr-chip attr-chip-with-icon ${s.inc ? "inc selected-yes" : "exc"}`}>
              <AttributeIcon id={s.attributeId} inc={s.inc} size={20} />
              <span>{nameOf(s.attributeId)}</span>
              <button type="button" className="attr-chip-remove" aria-label={`${nameOf(s.attributeId)} ✕`} onClick={() => onChange(removeAttribute(selected, s.attributeId))}>
                <X size={11} />
              </button>
            </span>
          ))}
        </div>
      )}

      <div className="attr-hover-bar">
        {hovered === null ? (
          <span className="attr-hover-placeholder">{t.filterAttrHint}</span>
        ) : (
          <>
            <AttributeIcon id={hovered} inc={incOf(hoverState)} size={20} />
            <span className="attr-hover-name">{nameOf(hovered)}</span>
            {hoverState !== "off" && <span className={`attr-hover-state ${hoverState}`}>{stateWord(hoverState, lang)}</span>}
            {countOf(hovered) > 0 && <span className="filter-pill-count mono">({countOf(hovered)})</span>}
          </>
        )}
      </div>

      <div className="attr-catalog-scroll" style={{ maxHeight: maxListHeight }}>
        {groups.map((g) => (
          <div key={g.category} className="attr-cat-group">
            <div className="attr-cat-title">{t[CATEGORY_TITLE[g.category]] as string}</div>
            <div className="attr-picker-icon-grid">
              {g.entries.map((e) => {
                const state = stateOf(states, e.id);
                const word = stateWord(state, lang);
                const label = word ? `${nameOf(e.id)} (${word})` : nameOf(e.id);
                return (
                  <button
                    key={e.id}
                    type="button"
                    className={`attr-icon-btn${state === "off" ? "" : ` state-${state}`}`}
                    data-attr-id={e.id}
                    title={label}
                    aria-label={label}
                    onClick={() => onChange(cycleAttribute(selected, e.id))}
                    onMouseEnter={() => setHovered(e.id)}
                    onFocus={() => setHovered(e.id)}
                    onMouseLeave={() => leave(e.id)}
                    onBlur={() => leave(e.id)}
                  >
                    <AttributeIcon id={e.id} inc={incOf(state)} size={34} />
                    {countOf(e.id) > 0 && <span className="attr-icon-count">{countOf(e.id)}</span>}
                  </button>
                );
              })}
            </div>
          </div>
        ))}
      </div>
    </div>
  );
}
