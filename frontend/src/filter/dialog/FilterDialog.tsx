import { useCallback, useEffect, useMemo, useState, type FormEvent } from "react";
import { FileText, Funnel, MessageSquare, RotateCcw, Tags, X } from "lucide-react";
import type { CacheRecord } from "../../domain/cacheRecord";
import { formatDdm } from "../../domain/coordinates";
import type { UiTextTable } from "../../i18n/uiTexts";
import { applyFilter } from "../applyFilter";
import { countActiveFilters, countLogsTabFilters } from "../compareFilters";
import { newDefaultFilter, type FilterState, type HomePoint } from "../filterState";
import { formatMonthDay } from "../monthDay";
import { normalizeFilter } from "../normalizeFilter";
import { countRules, effectiveDescriptionRuleGroups, effectiveUserDataRules, matchGroupKeys } from "../ruleGroups";
import { cleanFilter, countAttributes, countValues } from "./cleanFilter";
import { DescriptionTab } from "./DescriptionTab";
import { LogsTab } from "./LogsTab";
import { PresetsBar } from "./PresetsBar";
import { StandardTab } from "./StandardTab";
import { usePreviewMatches } from "./usePreviewMatches";
import { UserDataTab } from "./UserDataTab";

export interface SavedPreset {
  id: string;
  name: string;
  filter: unknown;
}

export interface FilterDialogProps {
  open: boolean;
  caches: CacheRecord[];
  search: string;
  currentFilter: FilterState;
  savedFilters: SavedPreset[];
  activePresetId?: string;
  homeCoords: HomePoint | null;
  lang: string;
  t: UiTextTable;
  onApply: (filter: FilterState, presetId?: string) => void;
  onSavePreset: (name: string, filter: FilterState, id?: string) => Promise<SavedPreset | null>;
  onDeletePreset: (id: string, name: string) => Promise<void>;
  onOpenSettings?: () => void;
  onClose: () => void;
}

type TabId = "standard" | "userData" | "logs" | "advanced";

const customCentreText = (f: FilterState) =>
  f.distanceCenterLat !== null && f.distanceCenterLon !== null ? formatDdm(f.distanceCenterLat, f.distanceCenterLon) : "";

export function FilterDialog(props: FilterDialogProps) {
  const { open, caches, search, currentFilter, savedFilters, homeCoords, lang, t } = props;
  const activePresetId = props.activePresetId ?? "";
  const [working, setWorking] = useState<FilterState>(() => normalizeFilter(currentFilter));
  const [customText, setCustomText] = useState("");
  const [monthDayText, setMonthDayText] = useState("");
  const [tab, setTab] = useState<TabId>("standard");
  const [selectedId, setSelectedId] = useState("");
  const [naming, setNaming] = useState(false);
  const [presetName, setPresetName] = useState("");
  const [busy, setBusy] = useState(false);

  // Every opening, and any change of the filter in force, the active preset or
  // the language behind an open dialog, starts the working copy over.
  useEffect(() => {
    if (!open) return;
    const f = normalizeFilter(currentFilter);
    setWorking(f);
    setCustomText(customCentreText(f));
    setMonthDayText(formatMonthDay(f.foundMonthDay, lang));
    setSelectedId(activePresetId);
    setNaming(false);
    setPresetName("");
    setTab("standard");
  }, [open, currentFilter, activePresetId, lang]);

  const closeRef = props.onClose;
  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      if (naming) setNaming(false);
      else closeRef();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [open, naming, closeRef]);

  const update = useCallback((patch: Partial<FilterState>) => setWorking((f) => ({ ...f, ...patch })), []);
  const keys = useMemo(() => matchGroupKeys(working), [working]);
  const descPreview = usePreviewMatches("match_description_rules", keys.description, open, caches.length);
  const logPreview = usePreviewMatches("match_log_filter", keys.log, open, caches.length);
  const previewCount = useMemo(
    () => (open ? applyFilter(caches, search, working, descPreview.set, homeCoords, logPreview.set).length : 0),
    [open, caches, search, working, descPreview.set, homeCoords, logPreview.set],
  );
  // Counted once per list, and only while the dialog is shown.
  const typeCounts = useMemo(() => (open ? countValues(caches, "cacheType") : []), [open, caches]);
  const containerCounts = useMemo(() => (open ? countValues(caches, "container") : []), [open, caches]);
  const attributeCounts = useMemo(() => (open ? countAttributes(caches) : new Map<number, number>()), [open, caches]);

  if (!open) return null;

  const selected = savedFilters.some((p) => p.id === selectedId) ? selectedId : "";
  const selectedPreset = savedFilters.find((p) => p.id === selected) ?? null;

  const total = countActiveFilters(working);
  const counts: Record<TabId, number> = {
    userData: effectiveUserDataRules(working).length,
    logs: countLogsTabFilters(working),
    advanced: countRules(effectiveDescriptionRuleGroups(working)),
    standard: 0,
  };
  counts.standard = Math.max(0, total - counts.userData - counts.logs - counts.advanced);
  const resettable =
    total > 0 ||
    working.nameRuleGroups.length > 0 ||
    working.descriptionRuleGroups.length > 0 ||
    working.logRuleGroups.length > 0 ||
    working.userDataRules.length > 0;

  const previewError = descPreview.error ?? logPreview.error;
  const previewText =
    descPreview.checking || logPreview.checking
      ? t.filterAdvChecking
      : previewError !== null
        ? previewError
        : t.filterPreviewMatches(previewCount, caches.length);

  const reset = () => {
    setWorking(newDefaultFilter());
    setCustomText("");
    setMonthDayText("");
    setSelectedId("");
  };

  const loadPreset = (id: string) => {
    setSelectedId(id);
    const preset = savedFilters.find((p) => p.id === id);
    if (!preset) return;
    const f = normalizeFilter(preset.filter);
    setWorking(f);
    setCustomText(customCentreText(f));
    setMonthDayText(formatMonthDay(f.foundMonthDay, lang));
  };

  const savePreset = async () => {
    const name = presetName.trim();
    if (name === "" || busy) return;
    setBusy(true);
    const overwrite = selectedPreset && selectedPreset.name.toLowerCase() === name.toLowerCase() ? selectedPreset.id : undefined;
    try {
      const saved = await props.onSavePreset(name, cleanFilter(working), overwrite);
      if (saved) setSelectedId(saved.id);
    } finally {
      setNaming(false);
      setBusy(false);
    }
  };

  const deletePreset = async () => {
    if (!selectedPreset) return;
    try {
      await props.onDeletePreset(selectedPreset.id, selectedPreset.name);
    } finally {
      setSelectedId("");
    }
  };

  const submit = (e: FormEvent) => {
    e.preventDefault();
    props.onApply(cleanFilter(working), selected || undefined);
    props.onClose();
  };

  const openSettings = props.onOpenSettings
    ? () => {
        props.onClose();
        props.onOpenSettings?.();
      }
    : undefined;

  const tabs: Array<[TabId, typeof Funnel, string]> = [
    ["standard", Funnel, t.filterTabStandard],
    ["userData", Tags, t.filterTabUserData],
    ["logs", MessageSquare, t.filterTabLogs],
    ["advanced", FileText, t.filterTabAdvanced],
  ];

  return (
    <div
      className="modal-backdrop"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) props.onClose();
      }}
    >
      <div className="modal-card filter-modal" role="dialog" aria-modal="true" aria-labelledby="filter-modal-title" id="filter-dialog">
        <div className="modal-header">
          <h3 id="filter-modal-title" className="modal-title-with-icon">
            <Funnel size={15} className="accent-icon" aria-hidden />
            {t.filterModalTitle}
          </h3>
          <button type="button" className="icon-btn" title={t.cancel} aria-label={t.cancel} onClick={props.onClose}>
            <X size={15} aria-hidden />
          </button>
        </div>
        <PresetsBar
          presets={savedFilters}
          selectedId={selected}
          naming={naming}
          name={presetName}
          busy={busy}
          t={t}
          onSelect={loadPreset}
          onStartNaming={() => {
            setPresetName(selectedPreset?.name ?? "");
            setNaming(true);
          }}
          onNameChange={setPresetName}
          onSave={() => void savePreset()}
          onCancelNaming={() => setNaming(false)}
          onDelete={() => void deletePreset()}
        />
        <div className="edit-tabs filter-tabs" role="tablist">
          {tabs.map(([id, Icon, label]) => (
            <button type="button" role="tab" key={id} aria-selected={tab === id} className={`edit-tab-btn${tab === id ? " active" : ""}`} data-tab={id} onClick={() => setTab(id)}>
              <Icon size={13} aria-hidden />
              {label}
              {counts[id] > 0 && <span className="tab-count">{counts[id]}</span>}
            </button>
          ))}
        </div>
        <form className="edit-modal-form" onSubmit={submit}>
          <div className="modal-body filter-modal-body">
            {tab === "standard" && (
              <StandardTab
                filter={working}
                typeCounts={typeCounts}
                containerCounts={containerCounts}
                attributeCounts={attributeCounts}
                customText={customText}
                monthDayText={monthDayText}
                homeCoords={homeCoords}
                lang={lang}
                t={t}
                update={update}
                onCustomTextChange={setCustomText}
                onMonthDayTextChange={setMonthDayText}
                onOpenSettings={openSettings}
              />
            )}
            {tab === "userData" && <UserDataTab filter={working} t={t} update={update} />}
            {tab === "logs" && <LogsTab filter={working} t={t} update={update} />}
            {tab === "advanced" && <DescriptionTab filter={working} t={t} update={update} />}
          </div>
          <div className="modal-footer filter-modal-footer">
            <button type="button" className="btn btn-secondary btn-sm filter-reset-btn" disabled={!resettable} onClick={reset}>
              <RotateCcw size={13} aria-hidden />
              {t.filterResetShort}
            </button>
            <span className={`filter-preview-count${previewError !== null ? " has-error" : ""}`} aria-live="polite">
              {previewText}
            </span>
            <span className="toolbar-spacer" />
            <button type="button" className="btn btn-secondary btn-sm" onClick={props.onClose}>
              {t.cancel}
            </button>
            <button type="submit" className="btn btn-primary btn-sm filter-apply-btn">
              <Funnel size={13} aria-hidden />
              {t.filterApply}
            </button>
          </div>
        </form>
      </div>
    </div>
  );
}
