import { useCallback } from "react";
import { invoke, message, openDialog, saveDialog } from "../host/adapter";
import type { UiTextTable } from "../i18n/uiTexts";
import type { CacheRecord } from "../domain/cacheRecord";
import { listsPresentFile, type DbStatus } from "../domain/dbStatus";
import { errorText } from "../host/errorText";
import type { ToastKind } from "../ui/toast/useToast";
import { backupFileName } from "./databaseFormat";

export interface RenameTarget {
  path: string;
  name: string;
}

interface Options {
  t: UiTextTable;
  setDbStatus: (status: DbStatus) => void;
  setCaches: (list: CacheRecord[]) => void;
  showToast: (kind: ToastKind, text: string) => void;
  closeDbMenu: () => void;
  openCreateDialog: () => void;
  openRenameDialog: (target: RenameTarget) => void;
}

const sqliteFilters = (t: UiTextTable) => [{ name: t.sqliteFilterName, extensions: ["db", "sqlite", "sqlite3"] }];
const loadList = () => invoke("get_caches");

/** The collection operations of the top bar and the databases tab, and the runs of their two name dialogs. */
export function useDatabaseActions({ t, setDbStatus, setCaches, showToast, closeDbMenu, openCreateDialog: showCreateDialog, openRenameDialog: showRenameDialog }: Options) {
  const fail = useCallback((e: unknown) => showToast("error", errorText(e)), [showToast]);

  /**
   * Loads the list of the collection that has just become active. When that
   * fails no list is shown: the previous collection's rows must not stand
   * under the new name, where a bulk action would reach caches of the same
   * codes in the wrong file.
   */
  const loadActiveList = useCallback(async () => {
    try {
      setCaches(await loadList());
    } catch (err) {
      setCaches([]);
      throw err;
    }
  }, [setCaches]);

  const openCreateDialog = useCallback(() => {
    closeDbMenu();
    showCreateDialog();
  }, [closeDbMenu, showCreateDialog]);

  /**
   * Creates the collection; a refusal throws its text for the dialog. The
   * database exists and is active once this returns: a failed list load is
   * reported on its own, since submitting again could only answer that the
   * name is taken.
   */
  const createDatabase = useCallback(
    async (name: string) => {
      const status = await invoke("create_database", { name });
      setDbStatus(status);
      void loadActiveList().then(
        () => showToast("success", t.toastDbCreated(status.activeName ?? name)),
        (err: unknown) => fail(err),
      );
    },
    [t, setDbStatus, loadActiveList, fail, showToast],
  );

  const switchDatabase = useCallback(
    async (path: string) => {
      closeDbMenu();
      try {
        const status = await invoke("open_database", { path });
        setDbStatus(status);
        await loadActiveList();
        showToast("success", t.toastDbSwitched(status.activeName ?? path, status.cacheCount));
      } catch (err) {
        fail(err);
      }
    },
    [closeDbMenu, setDbStatus, loadActiveList, showToast, t, fail],
  );

  const openDatabaseFile = useCallback(async () => {
    closeDbMenu();
    let answer: string | string[] | null;
    try {
      answer = await openDialog({ title: t.openDbDialogTitle, multiple: false, filters: sqliteFilters(t) });
    } catch (err) {
      fail(err);
      return;
    }
    if (typeof answer === "string") await switchDatabase(answer);
  }, [closeDbMenu, t, fail, switchDatabase]);

  const openRenameDialog = useCallback((path: string, name: string) => showRenameDialog({ path, name }), [showRenameDialog]);

  /** Renames the collection; a refusal throws its text for the dialog. */
  const renameDatabase = useCallback(
    async (target: RenameTarget, newName: string) => {
      const answered = await invoke("rename_database", { path: target.path, newName });
      setDbStatus(answered);
      // The back end leaves a collection renamed to its own name as it was
      // (the old file is still listed); there is nothing to report then.
      if (!listsPresentFile(answered, target.path)) showToast("success", t.toastDbRenamed(target.name, newName));
    },
    [t, setDbStatus, showToast],
  );

  const backupDatabase = useCallback(
    async (path: string, name: string) => {
      try {
        const target = await saveDialog({
          title: t.backupDbDialogTitle,
          defaultPath: backupFileName(name, new Date()),
          filters: sqliteFilters(t),
        });
        if (typeof target !== "string") return;
        await invoke("backup_database", { sourcePath: path, targetPath: target });
        showToast("success", t.toastDbBackedUp(name));
      } catch (err) {
        fail(err);
      }
    },
    [t, showToast, fail],
  );

  const deleteDatabase = useCallback(
    async (path: string, name: string) => {
      try {
        const confirmed = await message(t.confirmDeleteDbMsg(name), {
          title: t.confirmDeleteDbTitle,
          kind: "warning",
          buttons: "OkCancel",
          okLabel: t.confirmDeleteDbOk,
          cancelLabel: t.cancel,
        });
        if (!confirmed) return;
        const status = await invoke("delete_database", { path });
        setDbStatus(status);
        if (status.activePath !== null) await loadActiveList();
        else setCaches([]);
        showToast("success", t.toastDbDeleted(name));
      } catch (err) {
        fail(err);
      }
    },
    [t, setDbStatus, setCaches, loadActiveList, showToast, fail],
  );

  const removeRecentDatabase = useCallback(
    async (path: string) => {
      try {
        const status = await invoke("remove_recent_database", { path });
        setDbStatus(status);
        if (status.activePath === null) setCaches([]);
      } catch (err) {
        fail(err);
      }
    },
    [setDbStatus, setCaches, fail],
  );

  return {
    openCreateDialog,
    createDatabase,
    renameDatabase,
    switchDatabase,
    openDatabaseFile,
    openRenameDialog,
    backupDatabase,
    deleteDatabase,
    removeRecentDatabase,
  };
}

export type DatabaseActions = ReturnType<typeof useDatabaseActions>;
