import type { CacheRecord } from "../domain/cacheRecord";
import type { DbStatus } from "../domain/dbStatus";
import { ActiveDatabaseCard } from "./ActiveDatabaseCard";
import { DatabaseList, type DatabaseListActions } from "./DatabaseList";
import { DatabaseStatsCard } from "./DatabaseStatsCard";

export interface DatabasesTabProps extends DatabaseListActions {
  dbStatus: DbStatus;
  caches: CacheRecord[];
  importing: boolean;
  onCreateDb: () => void;
  onOpenDb: () => void;
  onImportGpx: () => void;
  onImportFieldNotes: () => void;
  onImportGsak: () => void;
}

/** The database manager: the open collection, its figures and every known collection. */
export function DatabasesTab(props: DatabasesTabProps) {
  const { dbStatus, caches, importing } = props;
  return (
    <div className="db-tab" id="databases-tab">
      <ActiveDatabaseCard
        dbStatus={dbStatus}
        importing={importing}
        onCreateDb={props.onCreateDb}
        onOpenDb={props.onOpenDb}
        onBackupDb={props.onBackupDb}
        onImportGpx={props.onImportGpx}
        onImportFieldNotes={props.onImportFieldNotes}
        onImportGsak={props.onImportGsak}
      />
      {dbStatus.activePath !== null && <DatabaseStatsCard dbStatus={dbStatus} caches={caches} />}
      <DatabaseList
        dbStatus={dbStatus}
        onSwitchDb={props.onSwitchDb}
        onRenameDb={props.onRenameDb}
        onBackupDb={props.onBackupDb}
        onDeleteDb={props.onDeleteDb}
        onRemoveRecent={props.onRemoveRecent}
      />
    </div>
  );
}
