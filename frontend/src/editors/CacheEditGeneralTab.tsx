import { useState } from "react";
import { formatDdm } from "../domain/coordinates";
import { parseAnyCoordinates } from "../domain/coordinateFormats";
import {
  cacheTypeOptions, containerOptions, coordsOf, optionsWith, ratingOptions, withCacheType, withCoords, withFoundDate, type CacheForm,
} from "./cacheEditModel";
import { useTexts } from "../ui/context/TextsContext";

interface Props {
  form: CacheForm;
  createMode: boolean;
  existingGcCodes: readonly string[];
  onChange: (update: (f: CacheForm) => CacheForm) => void;
}

type TextKey = { [K in keyof CacheForm]: CacheForm[K] extends string ? K : never }[keyof CacheForm];
type FlagKey = { [K in keyof CacheForm]: CacheForm[K] extends boolean ? K : never }[keyof CacheForm];

function Select({ value, options, label, testId, onPick }: { value: string; options: readonly string[]; label: string; testId: string; onPick: (v: string) => void }) {
  return (
    <label className="form-field">
      <span className="modal-label">{label}</span>
      <select className="filter-select" data-testid={testId} value={value} onChange={(e) => onPick(e.target.value)}>
        {optionsWith(options, value).map((o) => (
          <option key={o} value={o}>
            {o === "" ? "–" : o}
          </option>
        ))}
      </select>
    </label>
  );
}

/** The general tab: identity, ratings, dates, places, the coordinates box and the status row. */
export function CacheEditGeneralTab({ form, createMode, existingGcCodes, onChange }: Props) {
  const t = useTexts();
  const [quick, setQuick] = useState("");
  const [quickError, setQuickError] = useState(false);
  const set = (key: TextKey) => (e: { target: { value: string } }) => {
    const value = e.target.value;
    onChange((f) => ({ ...f, [key]: value }));
  };
  const flag = (key: FlagKey, label: string) => (
    <label className="check-pill">
      <input type="checkbox" data-testid={`edit-${key}`} checked={form[key]} onChange={(e) => {
        const checked = e.target.checked;
        onChange((f) => ({ ...f, [key]: checked }));
      }} />
      {label}
    </label>
  );
  const text = (key: TextKey, label: string, extra: Record<string, unknown> = {}) => (
    <label className="form-field">
      <span className="modal-label">{label}</span>
      <input className="modal-input" data-testid={`edit-${key}`} value={form[key]} onChange={set(key)} {...extra} />
    </label>
  );
  const coords = coordsOf(form, createMode);
  const applyQuick = () => {
    const point = parseAnyCoordinates(quick);
    if (!point) {
      setQuickError(true);
      return;
    }
    onChange((f) => withCoords(f, { lat: point.lat.toFixed(6), lon: point.lon.toFixed(6) }, createMode));
    setQuick("");
    setQuickError(false);
  };

  return (
    <div className="edit-tab-panel" data-testid="edit-tab-general">
      <div className="form-grid-2">
        {createMode && (
          <label className="form-field span-2">
            <span className="modal-label">{t.createCacheCodeLabel} *</span>
            <input
              className="modal-input mono"
              data-testid="edit-code"
              autoFocus
              placeholder={t.createCacheCodePlaceholder}
              value={form.code}
              onChange={(e) => {
                const value = e.target.value.toUpperCase();
                onChange((f) => ({ ...f, code: value }));
              }}
            />
          </label>
        )}
        <label className="form-field span-2">
          <span className="modal-label">{createMode ? `${t.editFieldName} *` : t.editFieldName}</span>
          <input className="modal-input" data-testid="edit-name" value={form.name} onChange={set("name")} />
        </label>
        <Select value={form.cacheType} options={cacheTypeOptions} label={t.editFieldType} testId="edit-type" onPick={(v) => onChange((f) => withCacheType(f, v, createMode, existingGcCodes))} />
        <Select value={form.container} options={containerOptions} label={t.editFieldContainer} testId="edit-container" onPick={(v) => onChange((f) => ({ ...f, container: v }))} />
        <Select value={form.difficulty} options={ratingOptions} label={t.editFieldDifficulty} testId="edit-difficulty" onPick={(v) => onChange((f) => ({ ...f, difficulty: v }))} />
        <Select value={form.terrain} options={ratingOptions} label={t.editFieldTerrain} testId="edit-terrain" onPick={(v) => onChange((f) => ({ ...f, terrain: v }))} />
        {text("owner", t.editFieldOwner)}
        {text("placedDate", t.editFieldPlaced, { type: "date" })}
        <label className="form-field">
          <span className="modal-label">{t.editFieldFoundDate}</span>
          <span className="edit-date-time">
            <input className="modal-input" type="date" data-testid="edit-foundDate" value={form.foundDate} onChange={(e) => {
              const value = e.target.value;
              onChange((f) => withFoundDate(f, value));
            }} />
            <input className="modal-input" type="time" step={1} data-testid="edit-foundTime" title={t.editFieldFoundTime} value={form.foundTime} onChange={set("foundTime")} />
          </span>
        </label>
        {text("favoritePoints", t.editFieldFavoritePoints, { type: "number", min: 0, step: 1, placeholder: "0" })}
        {text("elevation", t.editFieldElevation, { type: "number", min: -500, max: 9000, placeholder: "–" })}
        {text("country", t.editFieldCountry)}
        {text("state", t.editFieldState)}
        <label className="form-field span-2">
          <span className="modal-label">{t.editFieldUrl}</span>
          <input className="modal-input" data-testid="edit-url" value={form.url} onChange={set("url")} />
        </label>
      </div>
      <div className="form-section-box">
        <div className="form-section-title">
          {t.detailCoords}
          {coords && <span className="coord-preview-inline mono">{formatDdm(coords.lat, coords.lon)}</span>}
        </div>
        <div className="form-grid-2">
          {(["lat", "lon"] as const).map((key) => (
            <label className="form-field" key={key}>
              <span className="modal-label">{key === "lat" ? t.editFieldLat : t.editFieldLon}</span>
              <input className="modal-input mono" data-testid={`edit-${key}`} value={form[key]} onChange={(e) => {
                const value = e.target.value;
                onChange((f) => withCoords(f, { [key]: value }, createMode));
              }} />
            </label>
          ))}
        </div>
        <div className="status-checkbox-row">{flag("hasCorrectedCoords", t.editHasCorrectedCoords)}</div>
        <div className="form-field">
          <span className="modal-label">{t.editCoordsQuickLabel}</span>
          <div className="quick-coord-row">
            <input
              className="modal-input mono"
              data-testid="edit-quick-coords"
              placeholder={t.editCoordsQuickPlaceholder}
              value={quick}
              onChange={(e) => {
                setQuick(e.target.value);
                setQuickError(false);
              }}
              onKeyDown={(e) => {
                if (e.key !== "Enter") return;
                e.preventDefault();
                if (quick.trim()) applyQuick();
              }}
            />
            <button type="button" className="btn btn-secondary btn-sm" data-testid="edit-quick-apply" disabled={!quick.trim()} onClick={applyQuick}>
              {t.editCoordsApply}
            </button>
          </div>
          {quickError && <div className="modal-error">{t.editCoordsInvalid}</div>}
        </div>
      </div>
      <div className="status-checkbox-row">
        {flag("available", t.editStatusAvailable)}
        {flag("found", t.editStatusFound)}
        {flag("archived", t.editStatusArchived)}
        {flag("userFlag", t.editStatusUserFlag)}
      </div>
    </div>
  );
}
