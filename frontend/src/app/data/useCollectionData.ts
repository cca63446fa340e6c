import { useCallback, useEffect, useRef, useState } from "react";
import { invoke } from "../../host/adapter";
import type { ToastKind } from "../../ui/toast/useToast";
import type { CacheRecord } from "../../domain/cacheRecord";
import { EMPTY_DB_STATUS, type DbStatus } from "../../domain/dbStatus";
import { errorText } from "../../host/errorText";

type ShowToast = (kind: ToastKind, text: string) => void;
export type CachesUpdate = CacheRecord[] | ((current: CacheRecord[]) => CacheRecord[]);

const loadStatus = () => invoke("get_db_status");
const loadList = () => invoke("get_caches");

/**
 * The open collection and its cache list, with the reloads that follow a
 * change of data. Answers are stored in the order they arrive; the back end
 * serves database commands one at a time, so that order is the request order.
 */
export function useCollectionData(showToast: ShowToast) {
  const [dbStatus, setDbStatus] = useState<DbStatus>(EMPTY_DB_STATUS);
  const [caches, setCaches] = useState<CacheRecord[]>([]);
  const [loading, setLoading] = useState(true);
  const [dataRevision, setDataRevision] = useState(0);
  const toastRef = useRef(showToast);
  toastRef.current = showToast;
  const fail = useCallback((e: unknown) => toastRef.current("error", errorText(e)), []);

  const mounted = useRef(false);
  useEffect(() => {
    if (!mounted.current) {
      mounted.current = true;
      return;
    }
    setDataRevision((r) => r + 1);
  }, [caches, dbStatus.activePath]);

  /**
   * Status first, then the list when a database is open; the only reload that
   * shows loading. A failure is raised to the caller (`refreshAll` shows it).
   */
  const refreshAllOrThrow = useCallback(async () => {
    setLoading(true);
    try {
      const status = await loadStatus();
      setDbStatus(status);
      setCaches(status.activePath !== null ? await loadList() : []);
    } finally {
      setLoading(false);
    }
  }, []);

  const refreshAll = useCallback(() => refreshAllOrThrow().catch(fail), [refreshAllOrThrow, fail]);

  /** Status and list asked together and stored together; a failure is raised to the caller. */
  const reloadStatusAndListOrThrow = useCallback(async (): Promise<CacheRecord[]> => {
    const [status, list] = await Promise.all([loadStatus(), loadList()]);
    setDbStatus(status);
    setCaches(list);
    return list;
  }, []);

  const reloadStatusAndList = useCallback(async () => {
    try {
      await reloadStatusAndListOrThrow();
    } catch (e) {
      fail(e);
    }
  }, [reloadStatusAndListOrThrow, fail]);

  const reloadList = useCallback(async () => {
    try {
      setCaches(await loadList());
    } catch (e) {
      fail(e);
    }
  }, [fail]);

  /** Changes one row of the list as it is when the answer arrives. */
  const patchRow = useCallback((gcCode: string, patch: Partial<CacheRecord>) => {
    setCaches((list) => list.map((c) => (c.gcCode === gcCode ? { ...c, ...patch } : c)));
  }, []);

  const replaceRow = useCallback((record: CacheRecord) => {
    setCaches((list) => list.map((c) => (c.gcCode === record.gcCode ? record : c)));
  }, []);

  return {
    dbStatus,
    setDbStatus,
    caches,
    setCaches: setCaches as (update: CachesUpdate) => void,
    loading,
    dataRevision,
    refreshAll,
    refreshAllOrThrow,
    reloadStatusAndList,
    reloadStatusAndListOrThrow,
    reloadList,
    patchRow,
    replaceRow,
  };
}
