import { useCallback, useMemo, useState, type FormEvent } from "react";
import { FileText, Funnel, MessageSquare, RotateCcw, Tags } from "lucide-react";
import type { CacheRecord } from "../../domain/cacheRecord";
import { formatDdm } from "../../domain/coordinates";
import { Dialog } from "../../ui/dialog/Dialog";
import { DialogTitleBar } from "../../ui/dialog/DialogTitleBar";
import { useLanguage, useTexts } from "../../ui/context/TextsContext";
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
  caches: CacheRecord[];
  search: string;
  currentFilter: FilterState;
  savedFilters: SavedPreset[];
  activePresetId?: string;
  homeCoords: HomePoint | null;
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
  const { caches, search, currentFilter, savedFilters, homeCoords } = props;
  const t = useTexts();
  const lang = useLanguage();
  const activePresetId = props.activePresetId ?? "";
  const [working, setWorking] = useState<FilterState>(() => normalizeFilter(currentFilter));
  const [customText, setCustomText] = useState(() => customCentreText(working));
  const [monthDayText, setMonthDayText] = useState(() => formatMonthDay(working.foundMonthDay, lang));
  const [tab, setTab] = useState<TabId>("standard");
  const [selectedId, setSelectedId] = useState(activePresetId);
  const [naming, setNaming] = useState(false);
  const [presetName, setPresetName] = useState("");
  const [busy, setBusy] = useState(false);

  // A change of the filter in force, the active preset or the language behind the open dialog starts the
  // working copy over (set during rendering, so no frame shows the old copy).
  const [startedFrom, setStartedFrom] = useState({ currentFilter, activePresetId, lang });
  if (startedFrom.currentFilter !== currentFilter || startedFrom.activePresetId !== activePresetId || startedFrom.lang !== lang) {
    setStartedFrom({ currentFilter, activePresetId, lang });
    const f = normalizeFilter(currentFilter);
    setWorking(f);
    setCustomText(customCentreText(f));
    setMonthDayText(formatMonthDay(f.foundMonthDay, lang));
    setSelectedId(activePresetId);
    setNaming(false);
    setPresetName("");
    setTab("standard");
  }

  const update = useCallback((patch: Partial<FilterState>) => setWorking((f) => ({ ...f, ...patch })), []);
  const keys = useMemo(() => matchGroupKeys(working), [working]);
  const descPreview = usePreviewMatches("match_description_rules", keys.description, true, caches.length);
  const logPreview = usePreviewMatches("match_log_filter", keys.log, true, caches.length);
  const previewCount = useMemo(
    () => applyFilter(caches, search, working, descPreview.set, homeCoords, logPreview.set).length,
    [caches, search, working, descPreview.set, homeCoords, logPreview.set],
  );
  // Counted once per list.
  const typeCounts = useMemo(() => countValues(caches, "cacheType"), [caches]);
  const containerCounts = useMemo(() => countValues(caches, "container"), [caches]);
  const attributeCounts = useMemo(() => countAttributes(caches), [caches]);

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
    <Dialog className="modal-card filter-modal" titleId="filter-modal-title" id="filter-dialog" onClose={props.onClose} onEscape={naming ? () => setNaming(false) : undefined}>
        <DialogTitleBar titleId="filter-modal-title" icon={Funnel} iconSize={15} iconClassName="accent-icon" closeLabel={t.cancel}>
          {t.filterModalTitle}
        </DialogTitleBar>
        <PresetsBar
          presets={savedFilters}
          selectedId={selected}
          naming={naming}
          name={presetName}
          busy={busy}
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
                update={update}
                onCustomTextChange={setCustomText}
                onMonthDayTextChange={setMonthDayText}
                onOpenSettings={openSettings}
              />
            )}
            {tab === "userData" && <UserDataTab filter={working} update={update} />}
            {tab === "logs" && <LogsTab filter={working} update={update} />}
            {tab === "advanced" && <DescriptionTab filter={working} update={update} />}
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
    </Dialog>
  );
}
