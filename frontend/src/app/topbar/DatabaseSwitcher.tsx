import type { RefObject } from "react";
import { Check, ChevronDown, Database, FolderOpen, Plus } from "lucide-react";
import { samePath, type DbStatus } from "../../domain/dbStatus";
import type { SetMenuFlag } from "../../ui/menu/menuFlag";
import { useTexts } from "../../ui/context/TextsContext";
import { OVERLAY_ROOT } from "../../ui/overlay/nativeCover";

interface Props {
  containerRef: RefObject<HTMLDivElement | null>;
  dbStatus: DbStatus;
  open: boolean;
  onSetOpen: SetMenuFlag;
  onCreateDb: () => void;
  onOpenDbDialog: () => void;
  onSwitchDb: (path: string) => void;
}

export function DatabaseSwitcher({ containerRef, dbStatus, open, onSetOpen, onCreateDb, onOpenDbDialog, onSwitchDb }: Props) {
  const t = useTexts();
  const { activePath, activeName, recentDatabases } = dbStatus;
  return (
    <div className="db-switcher" ref={containerRef}>
      <button
        type="button"
        id="db-switcher-btn"
        className="db-switcher-btn"
        title={activePath ?? t.dbSwitcherTitle}
        aria-expanded={open}
        onClick={() => onSetOpen((o) => !o)}
      >
        <Database size={14} className={activePath !== null ? "accent-icon" : "muted-icon"} aria-hidden />
        <span className="db-switcher-name" title={activePath !== null ? (activeName ?? undefined) : undefined}>
          {activePath !== null ? activeName : t.noDbSelected}
        </span>
        <ChevronDown size={13} aria-hidden />
      </button>
      {open && (
        <div className="db-dropdown" id="db-dropdown" {...OVERLAY_ROOT}>
          <button type="button" id="db-menu-new" className="dropdown-item action" onClick={onCreateDb}>
            <Plus size={14} aria-hidden />
            {t.newDbMenu}
          </button>
          <button type="button" id="db-menu-open" className="dropdown-item action" onClick={onOpenDbDialog}>
            <FolderOpen size={14} aria-hidden />
            {t.openExternalMenu}
          </button>
          {recentDatabases.length > 0 && (
            <>
              <div className="dropdown-divider" />
              <div className="dropdown-section-title">{t.recentSection}</div>
              <div className="dropdown-list">
                {recentDatabases.map((entry) => {
                  const active = samePath(entry.path, activePath);
                  return (
                    <button
                      type="button"
                      key={entry.path}
                      className={`dropdown-item db-recent-item${active ? " active" : ""}`}
                      data-db-name={entry.name}
                      title={entry.path}
                      disabled={!entry.exists}
                      onClick={() => onSwitchDb(entry.path)}
                    >
                      <Database size={14} aria-hidden />
                      <span className="dropdown-db-text">
                        <span className="dropdown-db-name">{entry.name}</span>
                        <span className="dropdown-db-path">{entry.path}</span>
                      </span>
                      {active && <Check size={14} className="accent-icon dropdown-check" aria-hidden />}
                    </button>
                  );
                })}
              </div>
            </>
          )}
        </div>
      )}
    </div>
  );
}
