import type { CacheRecord } from "../domain/cacheRecord";
import type { DbStatus } from "../domain/dbStatus";
import { useTransferActions } from "../transfers/TransferActionsContext";
import { ActiveDatabaseCard } from "./ActiveDatabaseCard";
import { DatabaseList } from "./DatabaseList";
import { DatabaseStatsCard } from "./DatabaseStatsCard";
import { useDbActions } from "./DbActionsContext";

export interface DatabasesTabProps {
  dbStatus: DbStatus;
  caches: CacheRecord[];
}

/** The database manager: the open collection, its figures and every known collection. */
export function DatabasesTab({ dbStatus, caches }: DatabasesTabProps) {
  const db = useDbActions();
  const transfers = useTransferActions();
  return (
    <div className="db-tab" id="databases-tab">
      <ActiveDatabaseCard
        dbStatus={dbStatus}
        importing={transfers.importing}
        onCreateDb={db.openCreateDialog}
        onOpenDb={db.openDatabaseFile}
        onBackupDb={db.backupDatabase}
        onImportGpx={transfers.handleImportGpx}
        onImportFieldNotes={transfers.handleImportFieldNotes}
        onImportGsak={transfers.handleImportGsak}
      />
      {dbStatus.activePath !== null && <DatabaseStatsCard dbStatus={dbStatus} caches={caches} />}
      <DatabaseList
        dbStatus={dbStatus}
        onSwitchDb={db.switchDatabase}
        onRenameDb={db.openRenameDialog}
        onBackupDb={db.backupDatabase}
        onDeleteDb={db.deleteDatabase}
        onRemoveRecent={db.removeRecentDatabase}
      />
    </div>
  );
}
