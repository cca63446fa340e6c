import { useCallback, useRef, useState, type FormEvent } from "react";
import { invoke, message, openDialog, saveDialog } from "../host/adapter";
import type { UiTextTable } from "../i18n/uiTexts";
import type { CacheRecord } from "../domain/cacheRecord";
import { listsPresentFile, type DbStatus } from "../domain/dbStatus";
import { errorText } from "../host/errorText";
import type { ToastKind } from "../app/toast/useToast";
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
}

const FOCUS_DELAY_MS = 20;
const sqliteFilters = (t: UiTextTable) => [{ name: t.sqliteFilterName, extensions: ["db", "sqlite", "sqlite3"] }];
const loadList = () => invoke<CacheRecord[]>("get_caches");

/** The collection operations of the top bar and the databases tab, with the state of their two dialogs. */
export function useDatabaseActions({ t, setDbStatus, setCaches, showToast, closeDbMenu }: Options) {
  const [createOpen, setCreateOpen] = useState(false);
  const [createName, setCreateName] = useState("");
  const [createError, setCreateError] = useState<string | null>(null);
  const [renameTarget, setRenameTarget] = useState<RenameTarget | null>(null);
  const [renameName, setRenameName] = useState("");
  const [renameError, setRenameError] = useState<string | null>(null);
  const createInputRef = useRef<HTMLInputElement>(null);
  const renameInputRef = useRef<HTMLInputElement>(null);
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
    setCreateName("");
    setCreateError(null);
    setCreateOpen(true);
    window.setTimeout(() => createInputRef.current?.focus(), FOCUS_DELAY_MS);
  }, [closeDbMenu]);

  const closeCreateDialog = useCallback(() => {
    setCreateOpen(false);
    setCreateName("");
    setCreateError(null);
  }, []);

  const changeCreateName = useCallback((name: string) => {
    setCreateName(name);
    setCreateError(null);
  }, []);

  const submitCreate = useCallback(
    async (e?: FormEvent) => {
      e?.preventDefault();
      const name = createName.trim();
      if (!name) {
        setCreateError(t.errEnterDbName);
        return;
      }
      let status: DbStatus;
      try {
        status = await invoke<DbStatus>("create_database", { name });
      } catch (err) {
        setCreateError(errorText(err));
        return;
      }
      setDbStatus(status);
      // The database exists and is active from here on: a failed list load is
      // reported on its own, since submitting again could only answer that the
      // name is taken.
      closeCreateDialog();
      try {
        await loadActiveList();
      } catch (err) {
        fail(err);
        return;
      }
      showToast("success", t.toastDbCreated(status.activeName ?? name));
    },
    [createName, t, setDbStatus, loadActiveList, closeCreateDialog, fail, showToast],
  );

  const switchDatabase = useCallback(
    async (path: string) => {
      closeDbMenu();
      try {
        const status = await invoke<DbStatus>("open_database", { path });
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

  const openRenameDialog = useCallback((path: string, name: string) => {
    setRenameTarget({ path, name });
    setRenameName(name);
    setRenameError(null);
    window.setTimeout(() => {
      // Someone quick may already be typing: never select (and so replace) what was typed.
      const input = renameInputRef.current;
      if (!input || document.activeElement === input) return;
      input.focus();
      if (input.value === name) input.select();
    }, FOCUS_DELAY_MS);
  }, []);

  const closeRenameDialog = useCallback(() => {
    setRenameTarget(null);
    setRenameError(null);
  }, []);

  const changeRenameName = useCallback((name: string) => {
    setRenameName(name);
    setRenameError(null);
  }, []);

  const submitRename = useCallback(
    async (e?: FormEvent) => {
      e?.preventDefault();
      if (!renameTarget) return;
      const newName = renameName.trim();
      if (!newName) {
        setRenameError(t.errEnterDbName);
        return;
      }
      let answered: DbStatus;
      try {
        answered = await invoke<DbStatus>("rename_database", { path: renameTarget.path, newName });
      } catch (err) {
        setRenameError(errorText(err));
        return;
      }
      setDbStatus(answered);
      closeRenameDialog();
      // The back end leaves a collection renamed to its own name as it was
      // (the old file is still listed); there is nothing to report then.
      if (!listsPresentFile(answered, renameTarget.path)) showToast("success", t.toastDbRenamed(renameTarget.name, newName));
    },
    [renameTarget, renameName, t, setDbStatus, closeRenameDialog, showToast],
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
        const status = await invoke<DbStatus>("delete_database", { path });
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
        const status = await invoke<DbStatus>("remove_recent_database", { path });
        setDbStatus(status);
        if (status.activePath === null) setCaches([]);
      } catch (err) {
        fail(err);
      }
    },
    [setDbStatus, setCaches, fail],
  );

  return {
    createDialog: {
      open: createOpen,
      name: createName,
      error: createError,
      inputRef: createInputRef,
      onNameChange: changeCreateName,
      onSubmit: submitCreate,
      onClose: closeCreateDialog,
    },
    renameDialog: {
      target: renameTarget,
      name: renameName,
      error: renameError,
      inputRef: renameInputRef,
      onNameChange: changeRenameName,
      onSubmit: submitRename,
      onClose: closeRenameDialog,
    },
    openCreateDialog,
    switchDatabase,
    openDatabaseFile,
    openRenameDialog,
    backupDatabase,
    deleteDatabase,
    removeRecentDatabase,
  };
}

export type DatabaseActions = ReturnType<typeof useDatabaseActions>;
