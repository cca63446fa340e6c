// The hand-over of a finished download to the imports: the question, the
// import with its progress, the reloads, the report or the quick-add pill,
// and always the removal of the downloaded file. Hand-overs run one after the
// other, so two downloads that end together never ask or import at once.
import { useCallback, useMemo, type MutableRefObject } from "react";
import { invoke } from "../../host/adapter";
import { errorText } from "../../host/errorText";
import type { UiTextTable } from "../../i18n/uiTexts";
import type { BrowserNoticeKind, CsvDownloaded, GpxDownloaded, ImportCounts } from "../../domain/browserRecords";
import type { DbStatus } from "../../domain/dbStatus";
import type { ImportReport, TransferProgress } from "../../domain/transferProgress";
import { createHandoverQueue } from "./handoverQueue";
import {
  collectionLabel,
  csvConfirmation,
  csvFirstProgress,
  gpxConfirmation,
  gpxFirstProgress,
  gpxImportArgs,
  quickAddSuccessText,
} from "./handoverMessages";
import { nativeConfirm, type Confirmation } from "./nativeConfirm";

export interface HandoverContext {
  t: UiTextTable;
  dbStatus: DbStatus;
  setImporting: (importing: boolean) => void;
  setTransferProgress: (progress: TransferProgress | null) => void;
  transferModalActiveRef: MutableRefObject<boolean>;
  setImportReport: (report: ImportReport | null) => void;
  showNotice: (kind: BrowserNoticeKind, text: string) => void;
  showQuickAddPill: (text: string) => void;
  /** Reloads status and cache list; answers the failure's text, or null. */
  reloadCollection: () => Promise<string | null>;
}

interface Handover {
  fileName: string;
  cleanupPath: string;
  /** Asked before importing; null imports unasked. */
  confirmation: (db: string, t: UiTextTable) => Confirmation | null;
  /** The transfer progress to show while importing; null shows none. */
  progress: TransferProgress | null;
  /** The import; answers what is shown when it has succeeded and the collection was reloaded. */
  run: () => Promise<unknown>;
  done: (summary: unknown, db: string) => void;
}

export function useDownloadHandover(context: MutableRefObject<HandoverContext>) {
  const enqueue = useMemo(() => createHandoverQueue(), []);

  const handOver = useCallback(async (h: Handover) => {
    const c = context.current;
    const db = collectionLabel(c.dbStatus);
    let importing = false;
    let progressShown = false;
    try {
      if (c.dbStatus.activePath === null) {
        c.showNotice("warning", c.t.browserGpxNoDbWarning(h.fileName));
        return;
      }
      const question = h.confirmation(db, c.t);
      if (question && !(await nativeConfirm(question, c.t))) return;
      importing = true;
      c.setImporting(true);
      if (h.progress) {
        progressShown = true;
        c.transferModalActiveRef.current = true;
        c.setTransferProgress(h.progress);
      }
      const summary = await h.run();
      const reloadFailure = await context.current.reloadCollection();
      if (reloadFailure !== null) context.current.showNotice("error", reloadFailure);
      h.done(summary, db);
    } catch (e) {
      context.current.showNotice("error", errorText(e));
    } finally {
      const end = context.current;
      if (progressShown) {
        end.transferModalActiveRef.current = false;
        end.setTransferProgress(null);
      }
      if (importing) end.setImporting(false);
      invoke("cleanup_browser_download", { path: h.cleanupPath }).catch(() => undefined);
    }
  }, [context]);

  const handOverGpx = useCallback(
    (e: GpxDownloaded) =>
      enqueue(() =>
        handOver({
          fileName: e.fileName,
          cleanupPath: e.cleanupPath,
          confirmation: (db, t) => (e.autoImport ? null : gpxConfirmation(e, db, t)),
          progress: e.autoImport ? null : gpxFirstProgress(e),
          run: () => invoke("import_gpx_files", gpxImportArgs(e)),
          done: (summary, db) => {
            const c = context.current;
            if (e.autoImport) c.showQuickAddPill(quickAddSuccessText(e, summary as ImportCounts, db, c.t));
            else c.setImportReport({ source: "gpx", summary });
          },
        }),
      ),
    [enqueue, handOver, context],
  );

  const handOverCsv = useCallback(
    (e: CsvDownloaded) =>
      enqueue(() =>
        handOver({
          fileName: e.fileName,
          cleanupPath: e.cleanupPath,
          confirmation: (db, t) => csvConfirmation(e, db, t),
          progress: csvFirstProgress(e),
          run: () => invoke("import_project_gc_csv", { path: e.path }),
          done: (summary) => context.current.setImportReport({ source: "projectGcCsv", summary }),
        }),
      ),
    [enqueue, handOver, context],
  );

  return { handOverGpx, handOverCsv };
}
