import { ArrowRightLeft, Check, CircleAlert, Database, Pencil, Save, Trash2, X } from "lucide-react";
import { samePath, type DatabaseEntry, type DbStatus } from "../domain/dbStatus";
import { displayDatabasePath, formatByteSize } from "./databaseFormat";
import { useTexts } from "../ui/context/TextsContext";

export interface DatabaseListActions {
  onSwitchDb: (path: string) => void;
  onRenameDb: (path: string, name: string) => void;
  onBackupDb: (path: string, name: string) => void;
  onDeleteDb: (path: string, name: string) => void;
  onRemoveRecent: (path: string) => void;
}

interface Props extends DatabaseListActions {
  dbStatus: DbStatus;
}

const startsWithLetter = (text: string) => /^\p{L}/u.test(text);

/** Every known collection with its state and actions. */
export function DatabaseList({ dbStatus, ...actions }: Props) {
  const t = useTexts();
  const entries = dbStatus.recentDatabases;
  return (
    <section className="db-list-section">
      <div className="db-list-header">
        <h3>{t.dbListHeading}</h3>
        {dbStatus.databasesDir && (
          <span className="db-dir-hint">
            {t.dbDirHintPrefix} <span className="mono" title={dbStatus.databasesDir}>{dbStatus.databasesDir}</span>
          </span>
        )}
        <span className="db-count-pill">{t.entriesCount(entries.length)}</span>
      </div>
      {entries.length === 0 ? (
        <div className="db-empty-list">
          {t.dbEmptyListBefore} <strong>{t.btnNewDbShort}</strong>
          {startsWithLetter(t.dbEmptyListAfter) ? " " : ""}
          {t.dbEmptyListAfter}
        </div>
      ) : (
        <div className="db-table-wrap">
          <table className="db-table" id="db-table">
            <colgroup>
              <col className="db-col-w-name" />
              <col className="db-col-w-path" />
              <col className="db-col-w-size" />
              <col className="db-col-w-status" />
              <col className="db-col-w-actions" />
            </colgroup>
            <thead>
              <tr>
                <th>{t.dbColName}</th>
                <th>{t.dbColPath}</th>
                <th className="db-th-right">{t.dbColSize}</th>
                <th>{t.dbColStatus}</th>
                <th className="db-th-right">{t.dbColActions}</th>
              </tr>
            </thead>
            <tbody>
              {entries.map((entry) => (
                <DatabaseRow key={entry.path} entry={entry} dbStatus={dbStatus} {...actions} />
              ))}
            </tbody>
          </table>
        </div>
      )}
    </section>
  );
}

function DatabaseRow({ entry, dbStatus, ...on }: DatabaseListActions & { entry: DatabaseEntry; dbStatus: DbStatus }) {
  const t = useTexts();
  const active = samePath(entry.path, dbStatus.activePath);
  const location = displayDatabasePath(entry.path, entry.isManaged, dbStatus.databasesDir);
  return (
    <tr className={active ? "row-active-db" : undefined} data-db-name={entry.name}>
      <td>
        <div className="db-name-inner">
          <Database size={14} className={`db-row-icon${active ? " accent-icon" : ""}`} aria-hidden />
          <span className="db-name-text" title={entry.name}>
            {entry.name}
          </span>
          <span className={`origin-pill ${entry.isManaged ? "managed" : "external"}`}>
            {entry.isManaged ? t.originManaged : t.originExternal}
          </span>
        </div>
      </td>
      <td className="db-path-cell mono" title={entry.path}>
        {location}
      </td>
      <td className="db-size-cell">{entry.exists ? formatByteSize(entry.sizeBytes) : "–"}</td>
      <td className="db-status-cell">
        <DatabaseStatusPill active={active} exists={entry.exists} />
      </td>
      <td className="db-actions-cell">
        <div className="db-row-actions">
          {entry.exists ? (
            <>
              {!active && (
                <button type="button" className="btn btn-secondary btn-xs db-btn-switch db-action-switch" onClick={() => on.onSwitchDb(entry.path)}>
                  <ArrowRightLeft size={13} aria-hidden />
                  <span className="db-action-label">{t.btnSwitch}</span>
                </button>
              )}
              <button type="button" className="btn btn-secondary btn-xs db-action-rename" title={t.btnRenameDbTitle} onClick={() => on.onRenameDb(entry.path, entry.name)}>
                <Pencil size={13} aria-hidden />
                <span className="db-action-label">{t.btnRename}</span>
              </button>
              <button type="button" className="btn btn-secondary btn-xs db-action-backup" title={t.btnBackupDbTitle} onClick={() => on.onBackupDb(entry.path, entry.name)}>
                <Save size={13} aria-hidden />
                <span className="db-action-label">{t.btnBackup}</span>
              </button>
              <button type="button" className="btn btn-danger btn-xs db-action-delete" title={t.btnDeleteDbTitle} onClick={() => on.onDeleteDb(entry.path, entry.name)}>
                <Trash2 size={13} aria-hidden />
                <span className="db-action-label">{t.btnDelete}</span>
              </button>
            </>
          ) : (
            <button type="button" className="icon-btn db-action-remove" title={t.btnRemoveMissingTitle} aria-label={t.btnRemoveMissingTitle} onClick={() => on.onRemoveRecent(entry.path)}>
              <X size={14} aria-hidden />
            </button>
          )}
        </div>
      </td>
    </tr>
  );
}

function DatabaseStatusPill({ active, exists }: { active: boolean; exists: boolean }) {
  const t = useTexts();
  if (active) {
    return (
      <span className="status-pill db-status-active">
        <Check size={12} aria-hidden />
        {t.dbStatusActive}
      </span>
    );
  }
  if (exists) return <span className="status-pill db-status-ready">{t.dbStatusReady}</span>;
  return (
    <span className="status-pill db-status-missing">
      <CircleAlert size={12} aria-hidden />
      {t.dbStatusMissing}
    </span>
  );
}
