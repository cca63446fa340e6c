import { copyGcCodes } from "../ui/copyGcCodes";
import { useCallback, useEffect, useRef, useState, type MutableRefObject } from "react";
import { invoke, listen, openDialog, saveDialog, unlisten, type DialogFilter } from "../host/adapter";
import { cacheExportCall, commandCall, invokeCall, type CacheExportRequest, type CommandCall } from "../host/commands";
import type { UiTextTable } from "../i18n/uiTexts";
import type { LatLon } from "../domain/coordinates";
import { buildCsv, defaultCsvColumns } from "../workspace/csv";
import { sortCaches } from "../workspace/sortCaches";
import type { TableViewOrder } from "../workspace/viewState";
import type { CacheRecord } from "../domain/cacheRecord";
import type { DbStatus } from "../domain/dbStatus";
import { errorText } from "../host/errorText";
import type { ToastKind } from "../ui/toast/useToast";
import { baseName, fileExtension } from "./pathParts";
import type { ExportResult, GpxExportOptions, ImportReport, TransferProgress } from "../domain/transferProgress";

export type { ImportReport, TransferProgress, GpxExportOptions } from "../domain/transferProgress";

interface Options {
  dbStatus: DbStatus;
  exportCaches: readonly CacheRecord[];
  refPoint: LatLon | null;
  language: "de" | "en";
  t: UiTextTable;
  tableViewRef: MutableRefObject<TableViewOrder>;
  setDbStatus: (status: DbStatus) => void;
  setCaches: (list: CacheRecord[]) => void;
  onSwitchToCachesTab: () => void;
  onMacroImported?: (name: string) => void;
  onCloseMenus: () => void;
  /** Shows the GPX export's options; their confirmation comes back as handleConfirmGpxExport. */
  onOpenGpxExport: () => void;
  showToast: (kind: ToastKind, text: string) => void;
}

type Paths = string[];
/**
 * Resolves once the overlay set just before is on screen. A frame callback
 * alone is not enough: work started from it runs before that frame is painted.
 * The overlay is in the document by the second frame, and the task after the
 * frame runs once it was painted.
 */
const afterOverlayPainted = () =>
  new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0))));

/** The paths a dialog answered: one text is a list of one. */
function answeredPaths(answer: string | string[] | null): Paths {
  if (typeof answer === "string") return [answer];
  return Array.isArray(answer) ? answer : [];
}

function fileCounter(paths: Paths) {
  return paths.length > 1 ? { fileIndex: 1, fileTotal: paths.length } : { fileIndex: null, fileTotal: null };
}

interface ImportRun {
  call: CommandCall<"import_gpx_files" | "import_field_notes" | "import_gsak_database">;
  source: ImportReport["source"];
  first: TransferProgress;
}

function gpxImport(paths: Paths): ImportRun {
  const stage = fileExtension(paths[0]) === "zip" ? "extracting" : "parsing";
  return {
    call: commandCall("import_gpx_files", { paths }),
    source: "gpx",
    first: { kind: "import", stage, current: 0, total: 0, label: baseName(paths[0]), ...fileCounter(paths) },
  };
}
function fieldNotesImport(paths: Paths): ImportRun {
  return {
    call: commandCall("import_field_notes", { paths }),
    source: "fieldNotes",
    first: { kind: "import", stage: "reading", current: 0, total: 0, label: baseName(paths[0]), ...fileCounter(paths) },
  };
}
function gsakImport(path: string): ImportRun {
  return {
    call: commandCall("import_gsak_database", { path }),
    source: "gsak",
    first: { kind: "import", stage: "reading", current: 0, total: 0, label: baseName(path), fileIndex: null, fileTotal: null },
  };
}

/**
 * Every file import and export of the main window: the native dialogs, the
 * progress overlay's state, the command, the reloads and the summary.
 */
export function useImportExportActions(o: Options) {
  const [importing, setImporting] = useState(false);
  const [exporting, setExporting] = useState(false);
  const [transferProgress, setTransferProgress] = useState<TransferProgress | null>(null);
  const [importReport, setImportReport] = useState<ImportReport | null>(null);
  const transferModalActiveRef = useRef(false);
  const busyRef = useRef(false);
  const latest = useRef(o);
  latest.current = o;

  // Events replace the overlay's contents only while a flow shows it.
  useEffect(() => {
    let mounted = true;
    const pending = listen<TransferProgress>("transfer-progress", (e) => {
      if (mounted && transferModalActiveRef.current) setTransferProgress(e.payload);
    });
    pending.catch(() => undefined);
    return () => {
      mounted = false;
      unlisten(pending);
    };
  }, []);

  const hasActiveDb = () => !!latest.current.dbStatus.activePath;

  /** Steps 1–5 of every transfer: flag, overlay, command, then report or toast; always reset. */
  const runTransfer = useCallback(async <T,>(kind: "import" | "export", first: TransferProgress, work: () => Promise<T>) => {
    const setFlag = kind === "import" ? setImporting : setExporting;
    busyRef.current = true;
    setFlag(true);
    transferModalActiveRef.current = true;
    setTransferProgress(first);
    try {
      return await work();
    } catch (e) {
      latest.current.showToast("error", errorText(e));
      return undefined;
    } finally {
      transferModalActiveRef.current = false;
      setTransferProgress(null);
      setFlag(false);
      busyRef.current = false;
    }
  }, []);

  /** One import: the command, then both reloads; a failed reload does not undo the import. */
  const runImport = useCallback(
    (run: ImportRun) =>
      runTransfer("import", run.first, async () => {
        const summary = await invokeCall(run.call);
        const { setDbStatus, setCaches, onSwitchToCachesTab, showToast, t } = latest.current;
        const [status, list] = await Promise.allSettled([invoke("get_db_status"), invoke("get_caches")]);
        if (status.status === "fulfilled") setDbStatus(status.value);
        if (list.status === "fulfilled") setCaches(list.value);
        const failed = [status, list].find((r): r is PromiseRejectedResult => r.status === "rejected");
        if (failed) showToast("warning", t.importReloadFailed(errorText(failed.reason)));
        onSwitchToCachesTab();
        setImportReport({ source: run.source, summary });
      }),
    [runTransfer],
  );

  const askPaths = useCallback(async (title: string, multiple: boolean, filters: DialogFilter[]) => {
    try {
      return answeredPaths(await openDialog({ title, multiple, filters }));
    } catch (e) {
      latest.current.showToast("error", errorText(e));
      return [];
    }
  }, []);

  /** The menus close, and without a collection the user is told so. */
  const startImport = useCallback(() => {
    latest.current.onCloseMenus();
    if (hasActiveDb()) return true;
    latest.current.showToast("error", latest.current.t.errNoActiveDb);
    return false;
  }, []);

  const handleImportGpx = useCallback(async () => {
    if (!startImport()) return;
    const { t } = latest.current;
    const paths = await askPaths(t.gpxDialogTitle, true, [
      { name: t.gpxZipFilterName, extensions: ["gpx", "zip"] },
      { name: t.gpxFilterName, extensions: ["gpx"] },
      { name: t.zipFilterName, extensions: ["zip"] },
    ]);
    if (paths.length) await runImport(gpxImport(paths));
  }, [startImport, askPaths, runImport]);

  const handleImportFieldNotes = useCallback(async () => {
    if (!startImport()) return;
    const { t } = latest.current;
    const paths = await askPaths(t.fieldNotesDialogTitle, true, [{ name: t.fieldNotesFilterName, extensions: ["txt", "log"] }]);
    if (paths.length) await runImport(fieldNotesImport(paths));
  }, [startImport, askPaths, runImport]);

  const handleImportGsak = useCallback(async () => {
    if (!startImport()) return;
    const { t } = latest.current;
    let answer: string | string[] | null;
    try {
      answer = await openDialog({ title: t.gsakDialogTitle, multiple: false, filters: [{ name: t.gsakFilterName, extensions: ["db3", "sqlite", "db"] }] });
    } catch (e) {
      latest.current.showToast("error", errorText(e));
      return;
    }
    if (typeof answer === "string") await runImport(gsakImport(answer));
  }, [startImport, runImport]);

  const importMacros = useCallback(async (paths: Paths) => {
    const { showToast, t, onMacroImported } = latest.current;
    try {
      const entries = await invoke("import_macro_files", { paths });
      if (!Array.isArray(entries) || entries.length === 0) return;
      onMacroImported?.(entries[0].name);
      showToast("success", entries.length === 1 ? t.macroImportedSingleToast(entries[0].name) : t.macroImportedMultiToast(entries.length));
    } catch (e) {
      showToast("error", errorText(e));
    }
  }, []);

  const handleImportMacro = useCallback(async () => {
    latest.current.onCloseMenus();
    const { t } = latest.current;
    const paths = await askPaths(t.macroImportDialogTitle, true, [{ name: t.macroFilterName, extensions: ["rhai"] }]);
    if (paths.length) await importMacros(paths);
  }, [askPaths, importMacros]);

  const handleDroppedFiles = useCallback(
    async (paths: Paths) => {
      if (paths.length === 0 || busyRef.current) return;
      latest.current.onCloseMenus();
      const by = (exts: string[]) => paths.filter((p) => exts.includes(fileExtension(p)));
      const gpx = by(["gpx", "zip"]);
      const notes = by(["txt", "log"]);
      const gsak = by(["db3", "sqlite", "db"]);
      const macros = by(["rhai"]);
      if (!gpx.length && !notes.length && !gsak.length && !macros.length) {
        latest.current.showToast("error", latest.current.t.dropUnsupportedFiles(paths.length));
        return;
      }
      if (macros.length) await importMacros(macros);
      if (!gpx.length && !gsak.length && !notes.length) return;
      if (!hasActiveDb()) {
        latest.current.showToast("error", latest.current.t.errNoActiveDb);
        return;
      }
      if (gpx.length) await runImport(gpxImport(gpx));
      for (const path of gsak) await runImport(gsakImport(path));
      if (notes.length) await runImport(fieldNotesImport(notes));
    },
    [importMacros, runImport],
  );

  const getSortedExportGcCodes = useCallback(() => {
    const { exportCaches, tableViewRef, refPoint } = latest.current;
    const { sortField, sortDir } = tableViewRef.current;
    return sortCaches(exportCaches, sortField, sortDir, refPoint).map((c) => c.gcCode);
  }, []);

  const exportBase = () => latest.current.dbStatus.activeName || "geocaches";
  const canExport = () => hasActiveDb() && latest.current.exportCaches.length > 0;

  /** One cache export: save dialog, overlay, command, toast. */
  const runCacheExport = useCallback(
    async (
      dialog: { title: string; defaultName: string; filters: DialogFilter[] },
      label: (path: string) => string,
      request: CacheExportRequest,
      toast: (r: ExportResult, label: string) => string,
    ) => {
      let path: string | null;
      try {
        path = await saveDialog({ title: dialog.title, defaultPath: dialog.defaultName, filters: dialog.filters });
      } catch (e) {
        latest.current.showToast("error", errorText(e));
        return;
      }
      if (!path) return;
      const chosen = path;
      const gcCodes = getSortedExportGcCodes();
      const name = label(chosen);
      await runTransfer("export", { kind: "export", stage: "loading", current: 0, total: gcCodes.length, label: name }, async () => {
        const r = await invokeCall(request(chosen, gcCodes));
        latest.current.showToast("success", toast(r, name));
      });
    },
    [getSortedExportGcCodes, runTransfer],
  );

  const formatToast = (r: ExportResult, label: string) =>
    latest.current.t.toastFormatExported(label, r.cachesExported, r.waypointsExported, r.logsExported);
  const startExport = () => {
    latest.current.onCloseMenus();
    return canExport();
  };

  const handleExportGpx = useCallback(() => {
    if (startExport()) latest.current.onOpenGpxExport();
  }, []);

  const handleConfirmGpxExport = useCallback(
    async (options: GpxExportOptions) => {
      if (!canExport()) return;
      const { t } = latest.current;
      const zip = options.asZip;
      await runCacheExport(
        {
          title: zip ? t.exportZipDialogTitle : t.exportGpxDialogTitle,
          defaultName: `${exportBase()}_export.${zip ? "zip" : "gpx"}`,
          filters: [zip ? { name: t.zipFilterName, extensions: ["zip"] } : { name: t.gpxFilterName, extensions: ["gpx"] }],
        },
        () => (zip ? "GPX (ZIP)" : "GPX"),
        cacheExportCall("export_gpx_file", { ...options }),
        (r) => (zip ? t.toastZipExported : t.toastGpxExported)(r.cachesExported, r.waypointsExported, r.logsExported),
      );
    },
    [runCacheExport],
  );

  /** The exports that differ only in dialog, label, command and arguments. */
  const simpleExport = useCallback(
    async (title: string, suffix: string, filters: DialogFilter[], label: (path: string) => string, request: CacheExportRequest) => {
      if (!startExport()) return;
      await runCacheExport({ title, defaultName: `${exportBase()}${suffix}`, filters }, label, request, formatToast);
    },
    [runCacheExport],
  );

  const handleExportGgz = useCallback(() => {
    const { t } = latest.current;
    return simpleExport(t.exportGgzDialogTitle, "_export.ggz", [{ name: t.ggzFilterName, extensions: ["ggz"] }], () => "Garmin GGZ", cacheExportCall("export_ggz_file", {}));
  }, [simpleExport]);

  const handleExportKml = useCallback(() => {
    const { t, dbStatus, language } = latest.current;
    return simpleExport(
      t.exportKmlDialogTitle,
      "_export.kmz",
      [
        { name: t.kmzFilterName, extensions: ["kmz"] },
        { name: t.kmlFilterName, extensions: ["kml"] },
      ],
      (path) => (path.toLowerCase().endsWith(".kml") ? "KML" : "KMZ"),
      cacheExportCall("export_kml_file", { docName: dbStatus.activeName || "Sorvane", lang: language }),
    );
  }, [simpleExport]);

  const handleExportGeojson = useCallback(() => {
    const { t } = latest.current;
    return simpleExport(t.exportGeojsonDialogTitle, "_export.geojson", [{ name: t.geojsonFilterName, extensions: ["geojson", "json"] }], () => "GeoJSON", cacheExportCall("export_geojson_file", {}));
  }, [simpleExport]);

  const handleExportHtmlTour = useCallback(() => {
    const { t, dbStatus, language } = latest.current;
    return simpleExport(t.exportHtmlTourDialogTitle, "_tour.html", [{ name: t.htmlFilterName, extensions: ["html", "htm"] }], () => "HTML", cacheExportCall("export_html_tour_file", {
      title: dbStatus.activeName || "Sorvane",
      lang: language,
    }));
  }, [simpleExport]);

  const handleExportGarminPoi = useCallback(() => {
    const { t } = latest.current;
    return simpleExport(t.exportGarminPoiDialogTitle, "_poi.csv", [{ name: t.csvFilterName, extensions: ["csv"] }], () => "Garmin POI-CSV", cacheExportCall("export_garmin_poi_csv_file", {}));
  }, [simpleExport]);

  const handleExportCsv = useCallback(async () => {
    if (!startExport()) return;
    const { t } = latest.current;
    let path: string | null;
    try {
      path = await saveDialog({ title: t.exportCsvDialogTitle, defaultPath: `${exportBase()}_export.csv`, filters: [{ name: t.csvFilterName, extensions: ["csv"] }] });
    } catch (e) {
      latest.current.showToast("error", errorText(e));
      return;
    }
    if (!path) return;
    const chosen = path;
    const total = latest.current.exportCaches.length;
    await runTransfer("export", { kind: "export", stage: "writing", current: 0, total, label: "CSV" }, async () => {
      performance.mark("csv-export-start");
      await afterOverlayPainted();
      performance.mark("csv-export-build");
      const { exportCaches, tableViewRef, refPoint, language, t: texts } = latest.current;
      const { columnIds, sortField, sortDir } = tableViewRef.current;
      const columns = columnIds.length > 0 ? columnIds : [...defaultCsvColumns];
      const rows = sortCaches(exportCaches, sortField, sortDir, refPoint);
      const content = buildCsv(rows, columns, language, texts, refPoint);
      setTransferProgress({ kind: "export", stage: "writing", current: rows.length, total: rows.length, label: "CSV" });
      performance.mark("csv-export-sent");
      await invoke("export_csv_file", { path: chosen, content });
      latest.current.showToast("success", texts.toastCsvExported(rows.length, columns.length));
      performance.mark("csv-export-toast");
    });
  }, [runTransfer]);

  const handleCopyFilteredGcCodes = useCallback(async () => {
    latest.current.onCloseMenus();
    if (latest.current.exportCaches.length === 0) return;
    await copyGcCodes(getSortedExportGcCodes(), latest.current.t, latest.current.showToast);
  }, [getSortedExportGcCodes]);

  return {
    importing,
    setImporting,
    exporting,
    transferProgress,
    setTransferProgress,
    transferModalActiveRef,
    importReport,
    setImportReport,
    getSortedExportGcCodes,
    handleImportGpx,
    handleImportFieldNotes,
    handleImportGsak,
    handleImportMacro,
    handleDroppedFiles,
    handleExportGpx,
    handleConfirmGpxExport,
    handleExportCsv,
    handleExportGgz,
    handleExportKml,
    handleExportGeojson,
    handleExportHtmlTour,
    handleExportGarminPoi,
    handleCopyFilteredGcCodes,
  };
}
