import { useCallback, useRef } from "react";
import { invoke, message } from "../../host/adapter";
import type { FilterState } from "../../filter/filterState";
import type { UiTextTable } from "../../i18n/uiTexts";
import type { CacheRecord, UpdateGeocache } from "../../domain/cacheRecord";
import { errorText } from "../../host/errorText";
import type { ToastKind } from "../../ui/toast/useToast";
import { bulkFlagRequest, cacheLabel, codesMissingFrom, type BulkUpdateCachesRequest, type GcCodeImportResult, type TransferCachesRequest, type TransferResult, type TransferProgress } from "../../domain/cacheActionTypes";

interface Options {
  t: UiTextTable;
  activePath: string | null;
  caches: CacheRecord[];
  filteredCaches: CacheRecord[];
  isFiltered: boolean;
  /** A match request of the filter in force is still running: the filtered list may be stale. */
  matchPending: boolean;
  refreshAllOrThrow: () => Promise<void>;
  reloadStatusAndListOrThrow: () => Promise<CacheRecord[]>;
  patchRow: (gcCode: string, patch: Partial<CacheRecord>) => void;
  replaceRow: (record: CacheRecord) => void;
  setCaches: (update: (list: CacheRecord[]) => CacheRecord[]) => void;
  setSelectedCode: (update: (code: string | null) => string | null) => void;
  setScrollToCode: (code: string | null) => void;
  setCheckedCodes: (update: (codes: string[]) => string[]) => void;
  setFilter: (update: (f: FilterState) => FilterState) => void;
  setTransferProgress: (progress: TransferProgress | null) => void;
  showToast: (kind: ToastKind, text: string) => void;
  showCaches: () => void;
  onSendToProjectGc?: (codes: string[]) => void;
}

/**
 * The shell's changes of caches: each asks the back end, reloads or patches
 * the list, adjusts the selection and reports with one toast. A change that
 * succeeded stays a success when only the reload after it fails: the toast
 * then warns with both texts, and no caller retries an action already done.
 */
export function useCacheActions(o: Options) {
  const opts = useRef(o);
  opts.current = o;

  const fail = useCallback((e: unknown) => opts.current.showToast("error", errorText(e)), []);

  const confirm = useCallback(
    (title: string, text: string) =>
      message(text, { title, kind: "warning", buttons: "OkCancel", okLabel: opts.current.t.confirmDeleteOk, cancelLabel: opts.current.t.cancel }).catch(() => false),
    [],
  );

  /** Runs the reload after a change that succeeded; a failed reload turns the success toast into a warning. */
  const reportAfterReload = useCallback(async (reload: () => Promise<unknown>, successText: string) => {
    try {
      await reload();
      opts.current.showToast("success", successText);
    } catch (e) {
      opts.current.showToast("warning", `${successText} ${errorText(e)}`);
    }
  }, []);

  const dropCodes = useCallback((codes: Iterable<string>) => {
    const gone = new Set(codes);
    opts.current.setCheckedCodes((checked) => (checked.some((c) => gone.has(c)) ? checked.filter((c) => !gone.has(c)) : checked));
    opts.current.setSelectedCode((code) => (code !== null && gone.has(code) ? null : code));
  }, []);

  const toggleUserFlag = useCallback(async (gcCode: string, userFlag: boolean) => {
    try {
      await invoke("set_cache_user_flag", { gcCode, userFlag });
      opts.current.patchRow(gcCode, { userFlag });
    } catch (e) {
      fail(e);
    }
  }, [fail]);

  /** Answers whether the note was stored, so that the editor can keep the draft after a failure. */
  const savePersonalNote = useCallback(async (gcCode: string, personalNote: string | null): Promise<boolean> => {
    try {
      const stored = await invoke("set_cache_personal_note", { gcCode, personalNote });
      opts.current.patchRow(gcCode, { personalNote: stored ?? null });
      return true;
    } catch (e) {
      fail(e);
      return false;
    }
  }, [fail]);

  const applyBulkEdit = useCallback(async (request: BulkUpdateCachesRequest): Promise<boolean> => {
    let changed: number;
    try {
      changed = await invoke("bulk_update_caches", { request });
    } catch (e) {
      fail(e);
      return false;
    }
    await reportAfterReload(opts.current.refreshAllOrThrow, opts.current.t.toastBulkUpdated(changed));
    return true;
  }, [fail, reportAfterReload]);

  const bulkSetUserFlag = useCallback(async (codes: string[], flag: boolean) => {
    if (codes.length === 0) return;
    await applyBulkEdit(bulkFlagRequest(codes, flag));
  }, [applyBulkEdit]);

  const clearAllUserFlags = useCallback(async () => {
    try {
      const cleared = await invoke("clear_all_user_flags");
      opts.current.setCaches((list) => list.map((c) => (c.userFlag ? { ...c, userFlag: false } : c)));
      opts.current.setFilter((f) => (f.userFlag === "flagged" ? { ...f, userFlag: "all" } : f));
      opts.current.showToast("success", opts.current.t.toastUserFlagCleared(cleared));
    } catch (e) {
      fail(e);
    }
  }, [fail]);

  const deleteMany = useCallback(async (codes: string[]) => {
    let deleted: number;
    try {
      deleted = await invoke("delete_caches", { gcCodes: codes });
    } catch (e) {
      fail(e);
      return;
    }
    dropCodes(codes);
    await reportAfterReload(opts.current.reloadStatusAndListOrThrow, opts.current.t.toastCachesDeleted(deleted));
  }, [fail, dropCodes, reportAfterReload]);

  const deleteFiltered = useCallback(async () => {
    const { filteredCaches, isFiltered, matchPending, t: texts } = opts.current;
    // While the filter's back-end rules are still being matched the list may be the previous one.
    if (filteredCaches.length === 0 || matchPending) return;
    const codes = filteredCaches.map((c) => c.gcCode);
    const ok = isFiltered
      ? await confirm(texts.confirmDeleteFilteredTitle, texts.confirmDeleteFilteredMsg(codes.length))
      : await confirm(texts.confirmDeleteAllTitle, texts.confirmDeleteAllMsg(codes.length));
    if (ok) await deleteMany(codes);
  }, [confirm, deleteMany]);

  const deleteCache = useCallback(async (gcCode: string) => {
    const texts = opts.current.t;
    if (!(await confirm(texts.confirmDeleteCacheTitle, texts.confirmDeleteSingleCacheMsg(cacheLabel(gcCode, opts.current.caches))))) return;
    try {
      await invoke("delete_cache", { gcCode });
    } catch (e) {
      fail(e);
      return;
    }
    opts.current.setCheckedCodes((checked) => (checked.includes(gcCode) ? checked.filter((c) => c !== gcCode) : checked));
    await reportAfterReload(opts.current.reloadStatusAndListOrThrow, texts.toastCacheDeleted(gcCode));
  }, [confirm, fail, reportAfterReload]);

  const deleteCaches = useCallback(async (codes: string[]) => {
    if (codes.length === 0) return;
    if (codes.length === 1) return deleteCache(codes[0]);
    const texts = opts.current.t;
    if (await confirm(texts.confirmDeleteCachesTitle, texts.confirmDeleteMultiCachesMsg(codes.length))) await deleteMany(codes);
  }, [confirm, deleteCache, deleteMany]);

  /** Create mode of the editor: a failure is raised to the editor, which shows it and stays open. */
  const createCache = useCallback(async (data: UpdateGeocache): Promise<void> => {
    const created = await invoke("create_cache", { data });
    opts.current.setSelectedCode(() => created.gcCode);
    opts.current.setScrollToCode(created.gcCode);
    await reportAfterReload(opts.current.reloadStatusAndListOrThrow, opts.current.t.toastCacheCreated(created.gcCode));
  }, [reportAfterReload]);

  const updateCache = useCallback(async (data: UpdateGeocache): Promise<void> => {
    const updated = await invoke("update_cache", { data });
    opts.current.replaceRow(updated);
    opts.current.showToast("success", opts.current.t.toastCacheUpdated(updated.gcCode));
  }, []);

  /** Copy or move; answers null on success, else the text for the dialog (no toast). */
  const transferCaches = useCallback(async (request: TransferCachesRequest): Promise<string | null> => {
    const label = request.newTargetDbName?.trim() || "Datenbank";
    opts.current.setTransferProgress({ kind: "export", stage: "loading", current: 0, total: request.gcCodes.length, label });
    try {
      let result: TransferResult;
      try {
        result = await invoke("transfer_caches_to_database", { request });
      } catch (e) {
        return errorText(e);
      }
      const before = opts.current.caches.map((c) => c.gcCode);
      const texts = opts.current.t;
      const done = texts.toastTransferDone(result.mode, result.targetName, result.copied, result.updated, result.skipped);
      let list: CacheRecord[];
      try {
        list = await opts.current.reloadStatusAndListOrThrow();
      } catch (e) {
        opts.current.showToast("warning", `${done} ${errorText(e)}`);
        return null;
      }
      if (result.mode === "move" && result.deletedFromSource > 0) dropCodes(codesMissingFrom(before, list));
      opts.current.showToast("success", done);
      return null;
    } finally {
      opts.current.setTransferProgress(null);
    }
  }, [dropCodes]);

  const importGcCodes = useCallback(async (codes: string[], userData1: string, sendToProjectGc: boolean) => {
    if (opts.current.activePath === null || codes.length === 0) return;
    let result: GcCodeImportResult;
    try {
      result = await invoke("import_gc_codes", { gcCodes: codes, userData1: userData1 === "" ? null : userData1 });
    } catch (e) {
      fail(e);
      return;
    }
    const texts = opts.current.t;
    const text = result.inserted > 0 ? texts.importCodesSuccessToast(result.inserted, result.alreadyExists) : texts.importCodesAllExistedToast(result.alreadyExists);
    await reportAfterReload(opts.current.refreshAllOrThrow, text);
    if (result.inserted === 0) return;
    if (sendToProjectGc) {
      opts.current.onSendToProjectGc?.(result.insertedCodes);
    } else {
      const first = result.insertedCodes[0] ?? null;
      opts.current.setSelectedCode(() => first);
      opts.current.setScrollToCode(first);
      opts.current.showCaches();
    }
  }, [fail, reportAfterReload]);

  return {
    toggleUserFlag,
    savePersonalNote,
    bulkSetUserFlag,
    applyBulkEdit,
    clearAllUserFlags,
    deleteFiltered,
    deleteCache,
    deleteCaches,
    createCache,
    updateCache,
    transferCaches,
    importGcCodes,
  };
}
