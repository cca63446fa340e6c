import { useCallback, useRef, useState } from "react";
import { invoke } from "../../host/adapter";
import type { CacheRecord } from "../../domain/cacheRecord";
import { errorText } from "../../host/errorText";
import type { ToastKind } from "../toast/useToast";
import type { EditTab } from "../../editors/cacheEditModel";
import type { StoredAttribute } from "../../editors/CacheEditDialog";

/** The cache open in the editor: its full record, its stored attribute rows and the first tab. */
export interface EditTarget {
  cache: CacheRecord;
  storedAttributes: StoredAttribute[];
  tab: EditTab;
}

/**
 * The open state of the cache editor, the bulk edit and the copy/move dialog,
 * with their openers. The editor opens only on the record `get_cache_detail`
 * answers, never on a list row: a row carries no descriptions, and saving it
 * would clear them. A failed load is an error toast and no editor.
 */
export function useCacheDialogs(showToast: (kind: ToastKind, text: string) => void) {
  const [editTarget, setEditTarget] = useState<EditTarget | null>(null);
  const [createMode, setCreateMode] = useState(false);
  const [bulkEditOpen, setBulkEditOpen] = useState(false);
  const [transferOpen, setTransferOpen] = useState(false);
  const [transferOverrideCodes, setTransferOverrideCodes] = useState<string[] | null>(null);
  const openSeq = useRef(0);
  const toast = useRef(showToast);
  toast.current = showToast;

  /** Loads the record and its attribute rows together; an answer overtaken by a newer opening or a close is dropped. */
  const openEditor = useCallback(async (gcCode: string, tab: EditTab = "general") => {
    const seq = ++openSeq.current;
    try {
      const [cache, attributes] = await Promise.all([
        invoke<CacheRecord>("get_cache_detail", { gcCode }),
        invoke<StoredAttribute[]>("get_cache_attributes", { gcCode }),
      ]);
      if (seq !== openSeq.current) return;
      setCreateMode(false);
      setEditTarget({ cache, storedAttributes: Array.isArray(attributes) ? attributes : [], tab });
    } catch (e) {
      if (seq === openSeq.current) toast.current("error", errorText(e));
    }
  }, []);

  const openCreate = useCallback(() => {
    openSeq.current += 1;
    setEditTarget(null);
    setCreateMode(true);
  }, []);

  const closeEditor = useCallback(() => {
    openSeq.current += 1;
    setCreateMode(false);
    setEditTarget(null);
  }, []);

  const openBulkEdit = useCallback(() => setBulkEditOpen(true), []);
  const closeBulkEdit = useCallback(() => setBulkEditOpen(false), []);

  /** The row menus hand their codes; the toolbar and the selection bar none. */
  const openTransfer = useCallback((codes?: string[]) => {
    setTransferOverrideCodes(codes && codes.length > 0 ? [...codes] : null);
    setTransferOpen(true);
  }, []);
  const closeTransfer = useCallback(() => {
    setTransferOpen(false);
    setTransferOverrideCodes(null);
  }, []);

  return {
    editTarget,
    createMode,
    openEditor,
    openCreate,
    closeEditor,
    bulkEditOpen,
    openBulkEdit,
    closeBulkEdit,
    transferOpen,
    transferOverrideCodes,
    openTransfer,
    closeTransfer,
  };
}
