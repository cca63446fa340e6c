import type { UiTextTable } from "../i18n/uiTexts";
import type { CacheRecord } from "../domain/cacheRecord";
import type { DbStatus } from "../domain/dbStatus";
import { ActiveDatabaseCard } from "./ActiveDatabaseCard";
import { DatabaseList, type DatabaseListActions } from "./DatabaseList";
import { DatabaseStatsCard } from "./DatabaseStatsCard";

export interface DatabasesTabProps extends DatabaseListActions {
  dbStatus: DbStatus;
  caches: CacheRecord[];
  importing: boolean;
  t: UiTextTable;
  onCreateDb: () => void;
  onOpenDb: () => void;
  onImportGpx: () => void;
  onImportFieldNotes: () => void;
  onImportGsak: () => void;
}

/** The database manager: the open collection, its figures and every known collection. */
export function DatabasesTab(props: DatabasesTabProps) {
  const { dbStatus, caches, importing, t } = props;
  return (
    <div className="db-tab" id="databases-tab">
      <ActiveDatabaseCard
        dbStatus={dbStatus}
        importing={importing}
        t={t}
        onCreateDb={props.onCreateDb}
        onOpenDb={props.onOpenDb}
        onBackupDb={props.onBackupDb}
        onImportGpx={props.onImportGpx}
        onImportFieldNotes={props.onImportFieldNotes}
        onImportGsak={props.onImportGsak}
      />
      {dbStatus.activePath !== null && <DatabaseStatsCard dbStatus={dbStatus} caches={caches} t={t} />}
      <DatabaseList
        dbStatus={dbStatus}
        t={t}
        onSwitchDb={props.onSwitchDb}
        onRenameDb={props.onRenameDb}
        onBackupDb={props.onBackupDb}
        onDeleteDb={props.onDeleteDb}
        onRemoveRecent={props.onRemoveRecent}
      />
    </div>
  );
}
