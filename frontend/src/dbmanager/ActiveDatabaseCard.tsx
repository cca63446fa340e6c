import { Database, FileText, FileUp, FolderOpen, Plus, Save } from "lucide-react";
import type { DbStatus } from "../domain/dbStatus";
import { useTexts } from "../ui/context/TextsContext";

interface Props {
  dbStatus: DbStatus;
  importing: boolean;
  onCreateDb: () => void;
  onOpenDb: () => void;
  onBackupDb: (path: string, name: string) => void;
  onImportGpx: () => void;
  onImportFieldNotes: () => void;
  onImportGsak: () => void;
}

/** The open collection with its main actions. */
export function ActiveDatabaseCard({ dbStatus, importing, ...on }: Props) {
  const t = useTexts();
  const { activePath, activeName } = dbStatus;
  const active = activePath !== null;
  return (
    <section className={`db-active-card${active ? " has-active" : ""}`}>
      <div className="db-active-header">
        <div className="db-active-main">
          <div className="db-icon-wrap">
            <Database size={22} aria-hidden />
          </div>
          <div className="db-active-info">
            <div className="db-label">
              {active && <span className="db-live-dot" />}
              {t.dbActiveLabel}
            </div>
            {active ? (
              <>
                <div className="db-active-name" id="db-active-name">
                  {activeName}
                </div>
                <div className="db-active-path mono" title={activePath}>
                  {activePath}
                </div>
              </>
            ) : (
              <div className="db-active-name muted" id="db-active-name">
                {t.dbNoneOpen}
              </div>
            )}
          </div>
        </div>
        <div className="db-primary-actions">
          <button type="button" className="btn btn-primary btn-sm" id="db-tab-new" onClick={on.onCreateDb}>
            <Plus size={14} aria-hidden />
            {t.btnNewDbShort}
          </button>
          <button type="button" className="btn btn-secondary btn-sm" id="db-tab-open" onClick={on.onOpenDb}>
            <FolderOpen size={14} aria-hidden />
            {t.btnOpenExternalDb}
          </button>
        </div>
      </div>
      {active && (
        <div className="db-active-toolbar">
          <div className="db-active-toolbar-group">
            <button type="button" className="btn btn-secondary btn-sm" id="db-tab-import-gpx" disabled={importing} onClick={on.onImportGpx}>
              <FileUp size={14} aria-hidden />
              {importing ? t.importing : t.btnImportGpx}
            </button>
            <button type="button" className="btn btn-secondary btn-sm" disabled={importing} onClick={on.onImportFieldNotes}>
              <FileText size={14} aria-hidden />
              {t.btnImportFieldNotes}
            </button>
            <button type="button" className="btn btn-secondary btn-sm" disabled={importing} onClick={on.onImportGsak}>
              <Database size={14} aria-hidden />
              {t.btnImportGsak}
            </button>
          </div>
          <div className="db-active-toolbar-group">
            <button
              type="button"
              className="btn btn-secondary btn-sm"
              id="db-tab-backup"
              title={t.btnBackupDbTitle}
              onClick={() => on.onBackupDb(activePath, activeName ?? "geocaches")}
            >
              <Save size={14} aria-hidden />
              {t.btnBackup}
            </button>
          </div>
        </div>
      )}
    </section>
  );
}
