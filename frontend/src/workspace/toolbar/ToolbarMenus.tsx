import { useEffect, useRef, useState } from "react";
import {
  ArrowRightLeft,
  ChartColumn,
  ChevronDown,
  Calculator,
  FlagOff,
  FlaskConical,
  Layers,
  ListPlus,
  Mountain,
  PackageOpen,
  PenLine,
  Plus,
  Route,
  Stethoscope,
  Trash2,
  Wrench,
  type LucideIcon,
} from "lucide-react";
import { useOverlay } from "../../ui/overlay/overlayStore";
import { useTexts } from "../../ui/context/TextsContext";

export interface ToolbarMenuActions {
  onOpenBulkEdit?: () => void;
  onOpenTransferCaches?: () => void;
  onOpenFetchElevation?: () => void;
  onOpenPqHousekeeping?: () => void;
  onLoadFoundLabs?: () => void;
  onImportProjectGcList?: () => void;
  onClearAllUserFlags?: () => void;
  onDeleteFiltered?: () => void;
  onOpenStats?: () => void;
  onOpenDbHealth?: () => void;
  onOpenMysteryTools?: () => void;
  onOpenTourPlanner?: () => void;
  onCreateCache?: () => void;
}

interface Props extends ToolbarMenuActions {
  totalCacheCount: number;
  filteredCacheCount: number;
  /** Counted only while the actions menu is open: a large list is not walked on every keystroke. */
  countProjectGcCaches: () => number;
  checkedCount: number;
  flaggedCount: number;
  isFiltered: boolean;
  /** A match request of the filter in force still runs: deleting would use the previous rules. */
  filterPending: boolean;
}

type Open = "actions" | "tools" | null;

interface EntryProps {
  icon: LucideIcon;
  label: string;
  count?: number;
  title?: string;
  danger?: boolean;
  enabled: boolean;
  /** Absent while the dialog behind the entry is not built; the entry is then disabled. */
  onSelect?: () => void;
  close: () => void;
}

function Entry({ icon: Icon, label, count, title, danger, enabled, onSelect, close }: EntryProps) {
  return (
    <button
      type="button"
      className={`dropdown-item${danger ? " dropdown-item-danger" : ""}`}
      title={title}
      disabled={!enabled || !onSelect}
      onClick={() => {
        close();
        onSelect?.();
      }}
    >
      <Icon size={14} className={danger ? undefined : "accent-icon"} aria-hidden />
      <span>{label}</span>
      {count !== undefined && <span className="dropdown-item-count">{count}</span>}
    </button>
  );
}

/** Items 6 to 8 of the toolbar: the actions and tools menus and the create button. */
export function ToolbarMenus(p: Props) {
  const {  } = p;
  const t = useTexts();
  const [open, setOpen] = useState<Open>(null);
  useOverlay(open !== null);
  const actionsRef = useRef<HTMLDivElement>(null);
  const toolsRef = useRef<HTMLDivElement>(null);
  const close = () => setOpen(null);

  useEffect(() => {
    if (open === null) return;
    const onDown = (e: MouseEvent) => {
      const target = e.target as Node | null;
      if (target && (actionsRef.current?.contains(target) || toolsRef.current?.contains(target))) return;
      setOpen(null);
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") setOpen(null);
    };
    document.addEventListener("mousedown", onDown);
    window.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onDown);
      window.removeEventListener("keydown", onKey);
    };
  }, [open]);

  const any = p.totalCacheCount > 0;
  const toggle = (which: Exclude<Open, null>) => setOpen((o) => (o === which ? null : which));
  const common = { close };
  const projectGcCount = open === "actions" ? p.countProjectGcCaches() : 0;

  return (
    <>
      <div className="import-menu toolbar-tools-menu" ref={actionsRef}>
        <button type="button" className="btn btn-secondary btn-sm toolbar-actions-btn" aria-expanded={open === "actions"} onClick={() => toggle("actions")}>
          <Layers size={14} aria-hidden />
          {t.actionsButton}
          <ChevronDown size={13} aria-hidden />
        </button>
        {open === "actions" && (
          <div className="import-dropdown toolbar-tools-dropdown" id="toolbar-actions-dropdown">
            <Entry icon={PenLine} label={t.toolsBulkEdit} enabled={any} onSelect={p.onOpenBulkEdit} {...common} />
            <Entry icon={ArrowRightLeft} label={t.toolsTransferCaches} enabled={any} onSelect={p.onOpenTransferCaches} {...common} />
            <Entry icon={Mountain} label={t.toolsFetchElevation} enabled={any} onSelect={p.onOpenFetchElevation} {...common} />
            <div className="dropdown-divider" />
            <Entry icon={PackageOpen} label={t.toolsPqHousekeeping} enabled onSelect={p.onOpenPqHousekeeping} {...common} />
            <Entry icon={FlaskConical} label={t.toolsLoadFoundLabs} enabled onSelect={p.onLoadFoundLabs} {...common} />
            <Entry
              icon={ListPlus}
              label={t.toolsProjectGcImport}
              count={projectGcCount}
              title={p.checkedCount > 0 ? t.toolsProjectGcSelectionTitle(projectGcCount) : undefined}
              enabled={projectGcCount > 0}
              onSelect={p.onImportProjectGcList}
              {...common}
            />
            <div className="dropdown-divider" />
            <Entry
              icon={FlagOff}
              label={t.actionsClearAllUserFlags}
              count={p.flaggedCount > 0 ? p.flaggedCount : undefined}
              enabled={p.flaggedCount > 0}
              onSelect={p.onClearAllUserFlags}
              {...common}
            />
            <Entry
              icon={Trash2}
              label={p.isFiltered ? t.toolsDeleteFiltered : t.toolsDeleteAll}
              count={p.filteredCacheCount}
              danger
              enabled={p.filteredCacheCount > 0 && !p.filterPending}
              onSelect={p.onDeleteFiltered}
              {...common}
            />
          </div>
        )}
      </div>
      <div className="import-menu toolbar-tools-menu" ref={toolsRef}>
        <button type="button" className="btn btn-secondary btn-sm toolbar-tools-btn" aria-expanded={open === "tools"} onClick={() => toggle("tools")}>
          <Wrench size={14} aria-hidden />
          {t.toolsButton}
          <ChevronDown size={13} aria-hidden />
        </button>
        {open === "tools" && (
          <div className="import-dropdown toolbar-tools-dropdown" id="toolbar-tools-dropdown">
            <Entry icon={ChartColumn} label={t.toolsFoundStats} enabled={any} onSelect={p.onOpenStats} {...common} />
            <Entry icon={Stethoscope} label={t.toolsDbHealth} enabled={any} onSelect={p.onOpenDbHealth} {...common} />
            <div className="dropdown-divider" />
            <Entry icon={Calculator} label={t.toolsMysteryCalc} enabled onSelect={p.onOpenMysteryTools} {...common} />
            <Entry icon={Route} label={t.toolsTourPlanner} enabled={any} onSelect={p.onOpenTourPlanner} {...common} />
          </div>
        )}
      </div>
      <button
        type="button"
        className="btn btn-secondary btn-sm toolbar-create-btn"
        title={t.createCacheBtnTitle}
        aria-label={t.createCacheBtnTitle}
        disabled={!p.onCreateCache}
        onClick={p.onCreateCache}
      >
        <Plus size={14} aria-hidden />
      </button>
    </>
  );
}
