import { useCallback, useRef } from "react";
import { invoke } from "../../host/adapter";
import type { CacheRecord } from "../../domain/cacheRecord";
import { errorText } from "../../host/errorText";
import type { ToastKind } from "../../ui/toast/useToast";
import type { EditTab } from "../../editors/cacheEditModel";
import type { StoredAttribute } from "../../editors/CacheEditDialog";
import type { AppDialog } from "../dialogs/appDialog";

/** The cache open in the editor: its full record, its stored attribute rows and the first tab. */
export interface EditTarget {
  cache: CacheRecord;
  storedAttributes: StoredAttribute[];
  tab: EditTab;
}

/**
 * The openers of the cache editor, the bulk edit and the copy/move dialog. The
 * editor opens only on the record `get_cache_detail` answers, never on a list
 * row: a row carries no descriptions, and saving it would clear them. A failed
 * load is an error toast and no editor.
 */
export function useCacheDialogs(showToast: (kind: ToastKind, text: string) => void, openDialog: (dialog: AppDialog) => void) {
  const openSeq = useRef(0);
  const toast = useRef(showToast);
  toast.current = showToast;
  const open = useRef(openDialog);
  open.current = openDialog;

  /** Loads the record and its attribute rows together; an answer overtaken by a newer opening or a close is dropped. */
  const openEditor = useCallback(async (gcCode: string, tab: EditTab = "general") => {
    const seq = ++openSeq.current;
    try {
      const [cache, attributes] = await Promise.all([
        invoke("get_cache_detail", { gcCode }),
        invoke("get_cache_attributes", { gcCode }),
      ]);
      if (seq !== openSeq.current) return;
      open.current({ kind: "editCache", target: { cache, storedAttributes: Array.isArray(attributes) ? attributes : [], tab } });
    } catch (e) {
      if (seq === openSeq.current) toast.current("error", errorText(e));
    }
  }, []);

  const openCreate = useCallback(() => {
    openSeq.current += 1;
    open.current({ kind: "createCache" });
  }, []);

  /** A close drops an editor still loading. */
  const dropPendingEditor = useCallback(() => {
    openSeq.current += 1;
  }, []);

  const openBulkEdit = useCallback(() => open.current({ kind: "bulkEdit" }), []);

  /** The row menus hand their codes; the toolbar and the selection bar none. */
  const openTransfer = useCallback((codes?: string[]) => {
    open.current({ kind: "transfer", overrideCodes: codes && codes.length > 0 ? [...codes] : null });
  }, []);

  return { openEditor, openCreate, dropPendingEditor, openBulkEdit, openTransfer };
}
