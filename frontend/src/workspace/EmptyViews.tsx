import { Database, FileUp, FolderOpen, Plus } from "lucide-react";
import { useTexts } from "../ui/context/TextsContext";

export function NoDatabaseView({ onCreateDb, onOpenDb }: { onCreateDb: () => void; onOpenDb: () => void }) {
  const t = useTexts();
  return (
    <div className="empty-state-panel" id="empty-no-db">
      <div className="empty-state-card">
        <Database size={40} className="empty-icon" aria-hidden />
        <h2>{t.emptyNoDbTitle}</h2>
        <p>{t.emptyNoDbDesc}</p>
        <div className="empty-actions">
          <button type="button" className="btn btn-primary btn-sm" onClick={onCreateDb}>
            <Plus size={14} aria-hidden />
            {t.btnNewDb}
          </button>
          <button type="button" className="btn btn-secondary btn-sm" onClick={onOpenDb}>
            <FolderOpen size={14} aria-hidden />
            {t.btnOpenDb}
          </button>
        </div>
      </div>
    </div>
  );
}

interface EmptyDbProps {
  name: string;
  importing: boolean;
  onImportGpx: () => void;
  /** Absent until the GSAK import is built; the button is then disabled. */
  onImportGsak?: () => void;
}

export function EmptyDatabaseView({ name, importing, onImportGpx, onImportGsak }: EmptyDbProps) {
  const t = useTexts();
  return (
    <div className="empty-state-panel" id="empty-db">
      <div className="empty-state-card">
        <FileUp size={38} className="empty-icon" aria-hidden />
        <h2>{t.emptyDbTitle(name)}</h2>
        <p>{t.emptyDbDesc}</p>
        <div className="empty-actions">
          <button type="button" className="btn btn-primary btn-sm" disabled={importing} onClick={onImportGpx}>
            <FileUp size={14} aria-hidden />
            {importing ? t.importing : t.btnImportGpxLong}
          </button>
          <button type="button" className="btn btn-secondary btn-sm" disabled={importing || !onImportGsak} onClick={onImportGsak}>
            <Database size={14} aria-hidden />
            {t.btnImportGsak}
          </button>
        </div>
      </div>
    </div>
  );
}
