import { useCallback, useRef, useState } from "react";
import { invoke, openDialog } from "../../host/adapter";
import type { UiTextTable } from "../../i18n/uiTexts";
import type { CacheRecord } from "../data/cacheRecord";
import type { DbStatus } from "../data/dbStatus";
import { errorText } from "../data/errorText";
import type { ToastKind } from "../toast/useToast";
import { fileExtension } from "./pathParts";

/** What the import summary shows after an import; the summary dialog reads it. */
export interface ImportReport {
  source: "gpx" | "fieldNotes" | "gsak" | "projectGcCsv" | "pq";
  summary: unknown;
}

interface Options {
  t: UiTextTable;
  dbStatus: DbStatus;
  setDbStatus: (status: DbStatus) => void;
  setCaches: (list: CacheRecord[]) => void;
  showToast: (kind: ToastKind, text: string) => void;
  closeMenus: () => void;
  onSwitchToCaches: () => void;
}

const isGpxOrZip = (path: string) => ["gpx", "zip"].includes(fileExtension(path));

/**
 * The GPX and ZIP import from the menus, the databases tab and dropped files:
 * run `import_gpx_files`, then reload status and list together and keep the
 * summary for its dialog.
 */
export function useGpxImport({ t, dbStatus, setDbStatus, setCaches, showToast, closeMenus, onSwitchToCaches }: Options) {
  const [importing, setImporting] = useState(false);
  const [importReport, setImportReport] = useState<ImportReport | null>(null);
  const busy = useRef(false);
  const hasActiveDb = !!dbStatus.activePath;

  const importPaths = useCallback(
    async (paths: string[]) => {
      busy.current = true;
      setImporting(true);
      try {
        const summary = await invoke("import_gpx_files", { paths });
        const [status, list] = await Promise.all([invoke<DbStatus>("get_db_status"), invoke<CacheRecord[]>("get_caches")]);
        setDbStatus(status);
        setCaches(list);
        onSwitchToCaches();
        setImportReport({ source: "gpx", summary });
      } catch (e) {
        showToast("error", errorText(e));
      } finally {
        busy.current = false;
        setImporting(false);
      }
    },
    [setDbStatus, setCaches, onSwitchToCaches, showToast],
  );

  const handleImportGpx = useCallback(async () => {
    closeMenus();
    if (!hasActiveDb) {
      showToast("error", t.errNoActiveDb);
      return;
    }
    let answer: string | string[] | null;
    try {
      answer = await openDialog({
        title: t.gpxDialogTitle,
        multiple: true,
        filters: [
          { name: t.gpxZipFilterName, extensions: ["gpx", "zip"] },
          { name: t.gpxFilterName, extensions: ["gpx"] },
          { name: t.zipFilterName, extensions: ["zip"] },
        ],
      });
    } catch (e) {
      showToast("error", errorText(e));
      return;
    }
    const paths = typeof answer === "string" ? [answer] : Array.isArray(answer) ? answer : [];
    if (paths.length) await importPaths(paths);
  }, [closeMenus, hasActiveDb, t, showToast, importPaths]);

  /** Dropped files: GPX and ZIP files are imported; a drop of nothing importable says so. */
  const handleDroppedFiles = useCallback(
    async (paths: string[]) => {
      if (paths.length === 0 || busy.current) return;
      closeMenus();
      const gpx = paths.filter(isGpxOrZip);
      if (gpx.length === 0) {
        showToast("error", t.dropUnsupportedFiles(paths.length));
        return;
      }
      if (!hasActiveDb) {
        showToast("error", t.errNoActiveDb);
        return;
      }
      await importPaths(gpx);
    },
    [closeMenus, hasActiveDb, t, showToast, importPaths],
  );

  return { importing, importReport, setImportReport, handleImportGpx, handleDroppedFiles };
}
