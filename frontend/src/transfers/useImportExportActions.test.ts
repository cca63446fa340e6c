import { describe, expect, it, vi } from "vitest";
import { act, renderHook, waitFor } from "@testing-library/react";
import { uiTexts } from "../i18n/uiTexts";
import type { CacheRecord } from "../domain/cacheRecord";
import type { TableViewOrder } from "../workspace/viewState";
import { deferred, emitHostEvent, fakeAdapter, host, resetHost } from "../test/fakeHost";
import { cache, status } from "../test/fixtures";
import { useImportExportActions } from "./useImportExportActions";

vi.mock("../host/adapter", async () => (await import("../test/fakeHost")).fakeAdapter);

const de = uiTexts.de;
const placeholder = "Diese Funktion ist noch nicht verfügbar.";
type Handlers = Record<string, (args?: Record<string, unknown>) => unknown>;

function setup(opts: { handlers?: Handlers; dialogs?: unknown[]; active?: boolean; exportCaches?: CacheRecord[]; order?: Partial<TableViewOrder> } = {}) {
  resetHost({ get_db_status: () => status("Harz"), get_caches: () => [cache("GC1")], ...opts.handlers });
  host.dialogAnswers = [...(opts.dialogs ?? [])];
  const props = {
    dbStatus: status(opts.active === false ? null : "Harz"),
    exportCaches: opts.exportCaches ?? [cache("GC2"), cache("GC1")],
    refPoint: null,
    language: "de" as const,
    t: de,
    tableViewRef: { current: { columnIds: ["gcCode", "name"], sortField: "gcCode", sortDir: "asc", ...opts.order } as TableViewOrder },
    setDbStatus: vi.fn(),
    setCaches: vi.fn(),
    onSwitchToCachesTab: vi.fn(),
    onMacroImported: vi.fn(),
    onCloseMenus: vi.fn(),
    onOpenGpxExport: vi.fn(),
    showToast: vi.fn(),
  };
  const seen: unknown[] = [];
  const hook = renderHook(() => {
    const r = useImportExportActions(props);
    seen.push(r.transferProgress);
    return r;
  });
  return { hook, props, seen };
}

const commands = () => host.calls.filter((c) => !c.startsWith("listen"));
const lastArgs = (cmd: string) => fakeAdapter.invoke.mock.calls.filter(([c]) => c === cmd).pop()?.[1];
const exportResult = { path: "/x", cachesExported: 2, waypointsExported: 3, logsExported: 0 };

type Handler = keyof ReturnType<typeof useImportExportActions>;
interface Flow {
  name: string;
  handler: Handler;
  arg?: unknown;
  dialogs?: unknown[];
  handlers?: Handlers;
  active?: boolean;
  commands: string[];
  args?: Record<string, unknown>;
  first?: Record<string, unknown>;
  toast?: [string, string] | null;
  report?: string | null;
}

const flows: Flow[] = [
  { name: "GPX import of two files", handler: "handleImportGpx", dialogs: [["/p/a.gpx", "/p/b.zip"]], handlers: { import_gpx_files: () => ({ imported: 2 }) },
    commands: ["import_gpx_files", "get_db_status", "get_caches"], args: { paths: ["/p/a.gpx", "/p/b.zip"] },
    first: { kind: "import", stage: "parsing", label: "a.gpx", fileIndex: 1, fileTotal: 2 }, toast: null, report: "gpx" },
  { name: "GPX import of one ZIP", handler: "handleImportGpx", dialogs: ["/p/pq.zip"], handlers: { import_gpx_files: () => ({}) },
    commands: ["import_gpx_files", "get_db_status", "get_caches"], first: { stage: "extracting", label: "pq.zip", fileIndex: null }, report: "gpx" },
  { name: "GPX import cancelled", handler: "handleImportGpx", dialogs: [null], commands: [], toast: null, report: null },
  { name: "GPX import without a collection", handler: "handleImportGpx", active: false, commands: [], toast: ["error", de.errNoActiveDb], report: null },
  { name: "GPX import refused by the back end", handler: "handleImportGpx", dialogs: ["/p/readme.gpx"],
    handlers: { import_gpx_files: () => { throw "Ungültiges GPX/XML-Format: kaputt"; } },
    commands: ["import_gpx_files"], toast: ["error", "Ungültiges GPX/XML-Format: kaputt"], report: null },
  { name: "import whose reload fails", handler: "handleImportGpx", dialogs: ["/p/a.gpx"],
    handlers: { import_gpx_files: () => ({ imported: 1 }), get_caches: () => { throw "Datenbank-Sperre fehlgeschlagen"; } },
    commands: ["import_gpx_files", "get_db_status", "get_caches"], toast: ["warning", de.importReloadFailed("Datenbank-Sperre fehlgeschlagen")], report: "gpx" },
  { name: "field notes, placeholder", handler: "handleImportFieldNotes", dialogs: [["/p/geocache_visits.txt"]],
    handlers: { import_field_notes: () => { throw placeholder; } }, commands: ["import_field_notes"], args: { paths: ["/p/geocache_visits.txt"] },
    first: { stage: "reading", label: "geocache_visits.txt" }, toast: ["error", placeholder], report: null },
  { name: "GSAK", handler: "handleImportGsak", dialogs: ["/p/sqlite.db3"], handlers: { import_gsak_database: () => ({ imported: 3 }) },
    commands: ["import_gsak_database", "get_db_status", "get_caches"], args: { path: "/p/sqlite.db3" }, first: { stage: "reading", label: "sqlite.db3" }, report: "gsak" },
  { name: "macro", handler: "handleImportMacro", dialogs: [["/p/a.rhai"]], active: false, handlers: { import_macro_files: () => [{ name: "Tour" }] },
    commands: ["import_macro_files"], toast: ["success", de.macroImportedSingleToast("Tour")], report: null },
  { name: "GGZ export", handler: "handleExportGgz", dialogs: ["/o/x.ggz"], handlers: { export_ggz_file: () => exportResult },
    commands: ["export_ggz_file"], args: { path: "/o/x.ggz", gcCodes: ["GC1", "GC2"] },
    first: { kind: "export", stage: "loading", current: 0, total: 2, label: "Garmin GGZ" }, toast: ["success", de.toastFormatExported("Garmin GGZ", 2, 3, 0)] },
  { name: "KML export to .KML", handler: "handleExportKml", dialogs: ["/o/x.KML"], handlers: { export_kml_file: () => exportResult },
    commands: ["export_kml_file"], args: { docName: "Harz", lang: "de" }, first: { label: "KML" }, toast: ["success", de.toastFormatExported("KML", 2, 3, 0)] },
  { name: "KML export without extension", handler: "handleExportKml", dialogs: ["/o/x"], handlers: { export_kml_file: () => exportResult },
    commands: ["export_kml_file"], first: { label: "KMZ" }, toast: ["success", de.toastFormatExported("KMZ", 2, 3, 0)] },
  { name: "GeoJSON export fails", handler: "handleExportGeojson", dialogs: ["/ro/x.geojson"],
    handlers: { export_geojson_file: () => { throw "GeoJSON-Datei '/ro/x.geojson' konnte nicht geschrieben werden: Permission denied"; } },
    commands: ["export_geojson_file"], toast: ["error", "GeoJSON-Datei '/ro/x.geojson' konnte nicht geschrieben werden: Permission denied"] },
  { name: "HTML tour", handler: "handleExportHtmlTour", dialogs: ["/o/t.html"], handlers: { export_html_tour_file: () => exportResult },
    commands: ["export_html_tour_file"], args: { title: "Harz", lang: "de" }, first: { label: "HTML" } },
  { name: "POI CSV", handler: "handleExportGarminPoi", dialogs: ["/o/p.csv"], handlers: { export_garmin_poi_csv_file: () => exportResult },
    commands: ["export_garmin_poi_csv_file"], first: { label: "Garmin POI-CSV" } },
  { name: "export cancelled", handler: "handleExportGgz", dialogs: [null], commands: [], toast: null },
  { name: "export without a collection", handler: "handleExportGgz", active: false, commands: [], toast: null },
  { name: "GPX confirm as ZIP", handler: "handleConfirmGpxExport", arg: { includeWaypoints: true, separateWaypointsFile: true, asZip: true }, dialogs: ["/o/x.zip"],
    handlers: { export_gpx_file: () => exportResult }, commands: ["export_gpx_file"],
    args: { includeWaypoints: true, separateWaypointsFile: true, asZip: true, gcCodes: ["GC1", "GC2"] }, first: { label: "GPX (ZIP)" }, toast: ["success", de.toastZipExported(2, 3, 0)] },
];

describe("the import and export flows", () => {
  it.each(flows)("$name", async (f) => {
    // The flow's command waits until the overlay's first record was looked at.
    const gate = deferred<void>();
    const handlers = { ...f.handlers };
    const main = f.commands[0];
    if (f.first && handlers[main]) {
      const original = handlers[main];
      handlers[main] = (args) => gate.promise.then(() => original(args));
    } else gate.resolve();
    const { hook, props } = setup({ handlers, dialogs: f.dialogs, active: f.active });
    let run!: Promise<void>;
    act(() => {
      run = (hook.result.current[f.handler] as (a?: unknown) => Promise<void>)(f.arg);
    });
    if (f.first) {
      await waitFor(() => expect(host.calls).toContain(main));
      expect(hook.result.current.transferProgress).toMatchObject(f.first);
      expect(hook.result.current.transferModalActiveRef.current).toBe(true);
    }
    await act(async () => {
      gate.resolve();
      await run;
    });
    expect(commands()).toEqual(f.commands);
    if (f.args) expect(lastArgs(f.commands[0])).toMatchObject(f.args);
    if (f.toast !== undefined) {
      if (f.toast) expect(props.showToast).toHaveBeenCalledWith(...f.toast);
      else expect(props.showToast).not.toHaveBeenCalled();
    }
    if (f.report !== undefined) expect(hook.result.current.importReport?.source ?? null).toBe(f.report);
    expect(hook.result.current.importing).toBe(false);
    expect(hook.result.current.exporting).toBe(false);
    expect(hook.result.current.transferProgress).toBeNull();
    expect(hook.result.current.transferModalActiveRef.current).toBe(false);
  });

  it("applies the reloads that came when one of them fails", async () => {
    const { hook, props } = setup({
      dialogs: ["/p/a.gpx"],
      handlers: { import_gpx_files: () => ({}), get_db_status: () => { throw "weg"; }, get_caches: () => [cache("GC9")] },
    });
    await act(() => hook.result.current.handleImportGpx());
    expect(props.setDbStatus).not.toHaveBeenCalled();
    expect(props.setCaches).toHaveBeenCalledWith([cache("GC9")]);
    expect(props.onSwitchToCachesTab).toHaveBeenCalled();
  });

  it("exports the checked caches in the table's order", async () => {
    const rows = [cache("GC3", { name: "b" }), cache("GC1", { name: "c" }), cache("GC2", { name: "a" })];
    const { hook } = setup({ exportCaches: rows, order: { sortField: "name", sortDir: "desc" }, dialogs: ["/o/x.geojson"], handlers: { export_geojson_file: () => exportResult } });
    await act(() => hook.result.current.handleExportGeojson());
    expect(lastArgs("export_geojson_file")).toMatchObject({ gcCodes: ["GC1", "GC3", "GC2"] });
  });

  it("opens the GPX options only with a collection and caches", () => {
    const { hook, props } = setup({ exportCaches: [] });
    act(() => hook.result.current.handleExportGpx());
    expect(props.onOpenGpxExport).not.toHaveBeenCalled();
    const ok = setup();
    act(() => ok.hook.result.current.handleExportGpx());
    expect(ok.props.onOpenGpxExport).toHaveBeenCalledTimes(1);
  });

  it("builds the CSV after a frame, guarded, and counts rows and columns", async () => {
    const { hook, props } = setup({ exportCaches: [cache("GC1", { name: "=HYPERLINK(1)" })], dialogs: ["/o/t.csv"], handlers: { export_csv_file: () => "/o/t.csv" } });
    await act(() => hook.result.current.handleExportCsv());
    expect(lastArgs("export_csv_file")).toEqual({ path: "/o/t.csv", content: "\uFEFF\"GC1\",\"'=HYPERLINK(1)\"\r\n" });
    expect(props.showToast).toHaveBeenCalledWith("success", de.toastCsvExported(1, 2));
  });
});

describe("dropped files", () => {
  it("imports macros first, then GPX, each GSAK file, then field notes", async () => {
    const { hook } = setup({ handlers: { import_macro_files: () => [], import_gpx_files: () => ({}), import_gsak_database: () => ({}), import_field_notes: () => ({}) } });
    await act(() => hook.result.current.handleDroppedFiles(["/a.txt", "/b.db3", "/c.gpx", "/d.rhai", "/e.pdf", "/f.zip", "/g.sqlite"]));
    expect(commands().filter((c) => c.startsWith("import"))).toEqual(["import_macro_files", "import_gpx_files", "import_gsak_database", "import_gsak_database", "import_field_notes"]);
    expect(lastArgs("import_gpx_files")).toEqual({ paths: ["/c.gpx", "/f.zip"] });
    expect(hook.result.current.importReport?.source).toBe("fieldNotes");
  });

  it.each([
    [["/a.pdf"], de.dropUnsupportedFiles(1)],
    [["/a.pdf", "/b.doc"], de.dropUnsupportedFiles(2)],
  ])("answers unsupported files %j", async (paths, text) => {
    const { hook, props } = setup();
    await act(() => hook.result.current.handleDroppedFiles(paths));
    expect(props.showToast).toHaveBeenCalledWith("error", text);
    expect(commands()).toEqual([]);
  });

  it("imports a macro and then says no collection is open", async () => {
    const { hook, props } = setup({ active: false, handlers: { import_macro_files: () => [{ name: "M" }] } });
    await act(() => hook.result.current.handleDroppedFiles(["/m.rhai", "/a.gpx"]));
    expect(commands()).toEqual(["import_macro_files"]);
    expect(props.showToast).toHaveBeenLastCalledWith("error", de.errNoActiveDb);
  });

  it("ignores a drop while a transfer runs", async () => {
    const answer = deferred<unknown>();
    const { hook } = setup({ dialogs: ["/a.gpx"], handlers: { import_gpx_files: () => answer.promise } });
    let running!: Promise<void>;
    act(() => {
      running = hook.result.current.handleImportGpx();
    });
    await waitFor(() => expect(host.calls).toContain("import_gpx_files"));
    await act(() => hook.result.current.handleDroppedFiles(["/b.gpx"]));
    await act(async () => {
      answer.resolve({});
      await running;
    });
    expect(commands().filter((c) => c === "import_gpx_files")).toHaveLength(1);
  });
});

describe("the progress listener", () => {
  it("applies events only while a flow shows the overlay", async () => {
    const answer = deferred<unknown>();
    const { hook } = setup({ dialogs: ["/o/x.ggz"], handlers: { export_ggz_file: () => answer.promise } });
    await act(async () => {});
    act(() => emitHostEvent("transfer-progress", { kind: "export", stage: "loading", current: 1, total: 2, label: "x" }));
    expect(hook.result.current.transferProgress).toBeNull();
    let running!: Promise<void>;
    act(() => {
      running = hook.result.current.handleExportGgz();
    });
    await act(async () => {});
    act(() => emitHostEvent("transfer-progress", { kind: "export", stage: "writing", current: 0, total: 0, label: "Garmin GGZ" }));
    expect(hook.result.current.transferProgress?.stage).toBe("writing");
    await act(async () => {
      answer.resolve(exportResult);
      await running;
    });
    expect(hook.result.current.transferProgress).toBeNull();
  });

  it("releases a subscription that is confirmed after unmount", async () => {
    resetHost({});
    const confirm = deferred<() => void>();
    const stop = vi.fn();
    fakeAdapter.listen.mockImplementationOnce(() => confirm.promise);
    const { hook } = setup();
    hook.unmount();
    await act(async () => {
      confirm.resolve(stop);
      await confirm.promise;
    });
    expect(stop).toHaveBeenCalled();
  });
});
