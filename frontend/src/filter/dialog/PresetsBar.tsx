import { useEffect, useRef } from "react";
import { Bookmark, Save, Trash2 } from "lucide-react";
import { useTexts } from "../../ui/context/TextsContext";

interface Props {
  presets: Array<{ id: string; name: string }>;
  selectedId: string;
  naming: boolean;
  name: string;
  busy: boolean;
  onSelect: (id: string) => void;
  onStartNaming: () => void;
  onNameChange: (name: string) => void;
  onSave: () => void;
  onCancelNaming: () => void;
  onDelete: () => void;
}

export function PresetsBar(p: Props) {
  const t = useTexts();
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => {
    const field = input.current;
    if (!p.naming || !field) return;
    field.focus();
    field.select();
    // The engine may drop a selection made while it focuses; select once more a moment later, but only while
    // the field still holds the text it was opened with, so keys typed at once are never selected and replaced.
    const opened = field.value;
    const timer = window.setTimeout(() => {
      if (field.value === opened && document.activeElement === field) field.select();
    }, 20);
    return () => window.clearTimeout(timer);
  }, [p.naming]);

  if (p.naming) {
    return (
      <div className="filter-presets-bar filter-preset-save-row">
        <Bookmark size={14} className="muted-icon" aria-hidden />
        <input
          ref={input}
          type="text"
          className="modal-input filter-preset-input"
          autoComplete="off"
          spellCheck={false}
          placeholder={t.filterSaveNamePlaceholder}
          value={p.name}
          onChange={(e) => p.onNameChange(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              p.onSave();
            } else if (e.key === "Escape") {
              e.preventDefault();
              e.stopPropagation();
              p.onCancelNaming();
            }
          }}
        />
        <button type="button" className="btn btn-primary btn-xs filter-preset-save-btn" disabled={p.name.trim() === "" || p.busy} onClick={p.onSave}>
          {t.save}
        </button>
        <button type="button" className="btn btn-secondary btn-xs" onClick={p.onCancelNaming}>
          {t.cancel}
        </button>
      </div>
    );
  }
  return (
    <div className="filter-presets-bar">
      <Bookmark size={14} className="muted-icon" aria-hidden />
      <select className="filter-select filter-preset-select" aria-label={t.filterSavedLabel} value={p.selectedId} onChange={(e) => p.onSelect(e.target.value)}>
        <option value="">{t.filterSavedPlaceholder}</option>
        {p.presets.map((preset) => (
          <option key={preset.id} value={preset.id}>
            {preset.name}
          </option>
        ))}
      </select>
      {p.selectedId !== "" && (
        <button type="button" className="icon-btn filter-preset-del-btn" title={t.filterDeletePresetTitle} aria-label={t.filterDeletePresetTitle} onClick={p.onDelete}>
          <Trash2 size={14} aria-hidden />
        </button>
      )}
      <button type="button" className="btn btn-secondary btn-xs filter-preset-start-save" onClick={p.onStartNaming}>
        <Save size={13} aria-hidden />
        {t.filterSavePresetBtn}
      </button>
    </div>
  );
}
