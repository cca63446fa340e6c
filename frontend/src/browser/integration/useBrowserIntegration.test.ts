import { afterEach, describe, expect, it, vi } from "vitest";
import { act, renderHook, waitFor } from "@testing-library/react";
import { deferred, emitHostEvent, fakeAdapter, host, resetHost } from "../../test/fakeHost";
import { cache, status } from "../../test/fixtures";
import { useBrowserIntegration, type BrowserIntegrationOptions } from "./useBrowserIntegration";
import { csvEvent, gpxEvent } from "./testing/downloadEvents";

vi.mock("../../host/adapter", async () => (await import("../../test/fakeHost")).fakeAdapter);

afterEach(() => vi.useRealTimers());

type Handlers = Parameters<typeof resetHost>[0];

/** The hook in an App root with the collection Meine open; `log` records the hook's calls out in order. */
async function setup(options: Partial<BrowserIntegrationOptions> = {}, handlers: Handlers = {}) {
  [fakeAdapter.invoke, fakeAdapter.message, fakeAdapter.openUrl].forEach((f) => f.mockClear());
  const log: string[] = [];
  const record = (name: string) => vi.fn((...args: unknown[]) => void log.push(`${name} ${JSON.stringify(args[0])}`));
  resetHost({
    get_db_status: () => status("Meine"),
    get_caches: () => [cache("GC1A2B3")],
    cleanup_browser_download: (a) => void log.push(`cleanup ${a?.path}`),
    import_gpx_files: (a) => (log.push(`import ${JSON.stringify(a?.paths)}`), { imported: 1, updated: 0 }),
    import_project_gc_csv: (a) => (log.push(`csv ${a?.path}`), { updated: 3 }),
    gc_browser_start_pgc_vgps_import: () => null,
    gc_browser_start_labs_import: () => null,
    gc_browser_start_pq_import: () => null,
    gc_browser_open_url: () => null,
    focus_main_window: () => null,
    ...handlers,
  });
  const o: BrowserIntegrationOptions = {
    dbStatus: status("Meine"),
    listingBrowser: "internal",
    language: "de",
    setDbStatus: record("setDbStatus"),
    setCaches: vi.fn(),
    setImporting: record("setImporting"),
    setTransferProgress: record("setTransferProgress"),
    transferModalActiveRef: { current: false },
    setImportReport: record("setImportReport"),
    onOpenBrowserTab: record("onOpenBrowserTab"),
    showToast: vi.fn(),
    getSortedExportGcCodes: () => ["GC3", "GC1", "LAB1"],
    exportCacheCount: 3,
    ...options,
  };
  fakeAdapter.message.mockImplementation(async (text: string) => {
    log.push(`ask ${text.split("\n")[0]}`);
    return host.dialogAnswers.shift() === true;
  });
  const hook = renderHook((p: BrowserIntegrationOptions) => useBrowserIntegration(p), { initialProps: o });
  await waitFor(() => expect(host.listeners.has("gc-browser-csv-downloaded")).toBe(true));
  return { hook, o, log, now: () => hook.result.current };
}

const settle = () => act(async () => new Promise<void>((r) => setTimeout(r, 0)));
const emit = (event: string, payload: unknown) => act(() => emitHostEvent(event, payload));
const argsOf = (cmd: string) => fakeAdapter.invoke.mock.calls.filter(([c]) => c === cmd).map(([, a]) => a);

describe("the download hand-over", () => {
  it("asks for the second of two downloads only once the first hand-over has ended", async () => {
    const importing = deferred<unknown>();
    const { log } = await setup({}, { import_gpx_files: (a) => (log.push(`import ${JSON.stringify(a?.paths)}`), importing.promise) });
    host.dialogAnswers = [true, true];
    emit("gc-browser-gpx-downloaded", gpxEvent({ fileName: "a.gpx", paths: ["/dl/a.gpx"], cleanupPath: "/dl/a.gpx" }));
    emit("gc-browser-gpx-downloaded", gpxEvent({ fileName: "b.gpx", paths: ["/dl/b.gpx"], cleanupPath: "/dl/b.gpx" }));
    await settle();
    expect(log.filter((l) => l.startsWith("ask") || l.startsWith("import") || l.startsWith("cleanup"))).toEqual([
      "ask Die GPX-Datei „a.gpx“ wurde heruntergeladen.",
      'import ["/dl/a.gpx"]',
    ]);
    await act(async () => importing.resolve({ imported: 1 }));
    await settle();
    expect(log.filter((l) => l.startsWith("ask") || l.startsWith("import") || l.startsWith("cleanup"))).toEqual([
      "ask Die GPX-Datei „a.gpx“ wurde heruntergeladen.",
      'import ["/dl/a.gpx"]',
      "cleanup /dl/a.gpx",
      "ask Die GPX-Datei „b.gpx“ wurde heruntergeladen.",
      'import ["/dl/b.gpx"]',
      "cleanup /dl/b.gpx",
    ]);
  });

  it("asks natively, imports with progress, reloads, reports and cleans up, in that order", async () => {
    const { log, o } = await setup();
    host.dialogAnswers = [true];
    emit("gc-browser-gpx-downloaded", gpxEvent({ fromZip: true, fileName: "PQ.zip", gpxNames: ["a.gpx", "b.gpx"], paths: ["/dl/zip_1/a.gpx", "/dl/zip_1/b.gpx"], cleanupPath: "/dl/zip_1" }));
    await settle();
    expect(fakeAdapter.message.mock.calls[0][1]).toEqual({ title: "GPX aus ZIP-Archiv importieren", kind: "info", buttons: "OkCancel", okLabel: "Importieren", cancelLabel: "Abbrechen" });
    expect(argsOf("import_gpx_files")).toEqual([{ paths: ["/dl/zip_1/a.gpx", "/dl/zip_1/b.gpx"], fromBrowser: false, pageFavoritePoints: null, pageFavoriteGcCode: null }]);
    expect(log.filter((l) => !l.startsWith("ask"))).toEqual([
      "setImporting true",
      'setTransferProgress {"kind":"import","stage":"parsing","current":0,"total":0,"label":"PQ.zip","fileIndex":1,"fileTotal":2}',
      'import ["/dl/zip_1/a.gpx","/dl/zip_1/b.gpx"]',
      `setDbStatus ${JSON.stringify(status("Meine"))}`,
      'setImportReport {"source":"gpx","summary":{"imported":1,"updated":0}}',
      "setTransferProgress null",
      "setImporting false",
      "cleanup /dl/zip_1",
    ]);
    expect(o.transferModalActiveRef.current).toBe(false);
  });

  it("imports a quick add's download unasked and without progress, and shows the pill", async () => {
    const { log, now } = await setup();
    emit("gc-browser-gpx-downloaded", gpxEvent({ autoImport: true, pageFavoritePoints: 12, pageFavoriteGcCode: "GC1A2B3" }));
    await settle();
    expect(fakeAdapter.message).not.toHaveBeenCalled();
    expect(argsOf("import_gpx_files")).toEqual([{ paths: ["/dl/1_GC1A2B3.gpx"], fromBrowser: true, pageFavoritePoints: 12, pageFavoriteGcCode: "GC1A2B3" }]);
    expect(log.some((l) => l.startsWith("setTransferProgress") || l.startsWith("setImportReport"))).toBe(false);
    expect(now().browserQuickAddSuccess).toBe("GC1A2B3 zu „Meine“ hinzugefügt");
    expect(log.at(-1)).toBe("cleanup /dl/1_GC1A2B3.gpx");
  });

  it("hands a Project-GC CSV list to its import and reports it", async () => {
    const { log } = await setup();
    host.dialogAnswers = [true];
    emit("gc-browser-csv-downloaded", csvEvent());
    await settle();
    expect(fakeAdapter.message.mock.calls[0]).toEqual([
      "Die CSV-Datei „pgc.csv“ wurde heruntergeladen.\n\nMöchtest du vorhandene Caches in der aktuellen Datenbank „Meine“ damit aktualisieren (Favoritenpunkte, Status Archiviert/Deaktiviert und Gefunden)?",
      { title: "Project-GC CSV verarbeiten", kind: "info", buttons: "OkCancel", okLabel: "Aktualisieren", cancelLabel: "Abbrechen" },
    ]);
    expect(log.filter((l) => !l.startsWith("ask") && !l.startsWith("setDbStatus"))).toEqual([
      "setImporting true",
      'setTransferProgress {"kind":"import","stage":"reading","current":0,"total":0,"label":"pgc.csv","fileIndex":null,"fileTotal":null}',
      "csv /dl/2_pgc.csv",
      'setImportReport {"source":"projectGcCsv","summary":{"updated":3}}',
      "setTransferProgress null",
      "setImporting false",
      "cleanup /dl/2_pgc.csv",
    ]);
  });

  it.each([
    ["a refused question", {}, [false], [], null],
    ["no open collection", { dbStatus: status(null) }, [], [], { kind: "warning", text: "„GC1A2B3.gpx“ wurde heruntergeladen, aber es ist aktuell keine Datenbank geöffnet. Bitte wähle zuerst eine Datenbank aus." }],
    [
      "a failed import",
      {},
      [true],
      ["setImporting true", "setTransferProgress null", "setImporting false"],
      { kind: "error", text: "GPX-Datei konnte nicht gelesen werden: kaputt" },
    ],
  ])("ends with %s by the cleanup", async (_, options, answers, steps, notice) => {
    const { log, now, o } = await setup(options as Partial<BrowserIntegrationOptions>, {
      import_gpx_files: () => {
        throw "GPX-Datei konnte nicht gelesen werden: kaputt";
      },
    });
    host.dialogAnswers = answers;
    emit("gc-browser-gpx-downloaded", gpxEvent());
    await settle();
    const progressOpened = steps.length > 0 ? [expect.stringMatching(/^setTransferProgress \{/)] : [];
    expect(log.filter((l) => !l.startsWith("ask"))).toEqual([...steps.slice(0, 1), ...progressOpened, ...steps.slice(1), "cleanup /dl/1_GC1A2B3.gpx"]);
    expect(now().browserNotice).toEqual(notice === null ? null : { id: expect.any(Number), ...notice });
    expect(o.transferModalActiveRef.current).toBe(false);
    expect(argsOf("get_caches")).toEqual([]);
  });
});

describe("the download's progress", () => {
  it("keeps only downloading and extracting, and ends with a failed download's notice", async () => {
    const { now } = await setup();
    emit("gc-browser-progress", { stage: "downloading", fileName: "a.zip" });
    expect(now().browserProgress).toEqual({ stage: "downloading", fileName: "a.zip" });
    emit("gc-browser-progress", { stage: "idle", fileName: "" });
    expect(now().browserProgress).toBeNull();
    emit("gc-browser-progress", { stage: "extracting", fileName: "a.zip" });
    emit("gc-browser-progress", { stage: "importing", fileName: "a.zip" });
    expect(now().browserProgress).toBeNull();
    emit("gc-browser-progress", { stage: "downloading", fileName: "b.gpx" });
    emit("gc-browser-download-failed", { fileName: "b.gpx", error: "Verbindung abgebrochen" });
    expect(now().browserProgress).toBeNull();
    expect(now().browserNotice).toMatchObject({ kind: "error", text: "Download von „b.gpx“ fehlgeschlagen: Verbindung abgebrochen" });
  });

  it.each([
    ["gc-browser-download-blocked", { fileName: "x.exe", url: "u" }, "warning", "Download von „x.exe“ blockiert — im integrierten Browser sind nur GPX-, ZIP- und CSV-Dateien erlaubt."],
    ["gc-browser-zip-no-gpx", { fileName: "leer.zip" }, "warning", "Das ZIP-Archiv „leer.zip“ enthält keine GPX-Dateien."],
    ["gc-browser-zip-no-gpx", { fileName: "kaputt.zip", error: "Ungültiges ZIP-Archiv: EOCD" }, "error", "ZIP-Archiv „kaputt.zip“ konnte nicht entpackt werden: Ungültiges ZIP-Archiv: EOCD"],
  ])("%s %j is a notice", async (event, payload, kind, text) => {
    const { now } = await setup();
    emit(event, payload);
    expect(now().browserNotice).toMatchObject({ kind, text });
  });
});

describe("the notice and the quick-add pill", () => {
  it("clear themselves after 6,500 and 4,500 ms; a newer one is not cleared by the older time", async () => {
    const { now } = await setup();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    emit("gc-browser-download-blocked", { fileName: "a.exe", url: "" });
    act(() => void vi.advanceTimersByTime(4000));
    emit("gc-browser-download-blocked", { fileName: "b.exe", url: "" });
    act(() => void vi.advanceTimersByTime(3000));
    expect(now().browserNotice?.text).toContain("„b.exe“");
    act(() => void vi.advanceTimersByTime(3499));
    expect(now().browserNotice).not.toBeNull();
    act(() => void vi.advanceTimersByTime(1));
    expect(now().browserNotice).toBeNull();

    const done = { active: false, stage: "done", listName: "SRVN_Meine", currentBatch: 1, totalBatches: 1, importedCodes: 2, totalCodes: 2, error: null };
    emit("gc-browser-pgc-status", done);
    act(() => void vi.advanceTimersByTime(4000));
    emit("gc-browser-pgc-status", { ...done, totalCodes: 3 });
    act(() => void vi.advanceTimersByTime(4000));
    expect(now().browserQuickAddSuccess).toBe("Project-GC-Liste „SRVN_Meine“ mit 3 Caches erfolgreich importiert.");
    act(() => void vi.advanceTimersByTime(500));
    expect(now().browserQuickAddSuccess).toBeNull();
  });

  it("is dismissed by setting it to null, and a notice meanwhile keeps its own time", async () => {
    const { now } = await setup();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    emit("gc-browser-pgc-status", { active: false, stage: "done", listName: "L", totalCodes: 1 });
    emit("gc-browser-download-blocked", { fileName: "a.exe", url: "" });
    act(() => void vi.advanceTimersByTime(4500));
    expect([now().browserQuickAddSuccess, now().browserNotice?.kind]).toEqual([null, "warning"]);
    act(() => now().setBrowserNotice(null));
    expect(now().browserNotice).toBeNull();
  });
});

describe("the site imports' status events", () => {
  it("keep an active status and answer its end: labs with pill, toast and reload, pq with the report after the reload", async () => {
    const { now, o, log } = await setup();
    const running = { active: true, stage: "scraping", pagesVisited: 2, scrapedCount: 40, importedCount: 0, skippedCount: 0, error: null };
    emit("gc-browser-labs-status", running);
    expect(now().labsImportStatus).toEqual(running);
    emit("gc-browser-labs-status", { ...running, active: false, stage: "done", importedCount: 1234, pagesVisited: 2 });
    await settle();
    const text = "Gefundene Labs geladen: 1.234 Lab-Stationen importiert (2 Seiten).";
    expect([now().labsImportStatus, now().browserQuickAddSuccess]).toEqual([null, text]);
    expect(o.showToast).toHaveBeenCalledWith("success", text);
    expect(argsOf("get_caches")).toHaveLength(1);

    emit("gc-browser-pq-status", { active: true, stage: "downloading", currentPqIndex: 1, totalPqs: 2, currentPqName: "Harz", error: null, summary: null });
    expect(now().pqImportStatus?.stage).toBe("downloading");
    emit("gc-browser-pq-status", { active: false, stage: "done", currentPqIndex: 2, totalPqs: 2, currentPqName: "", error: null, summary: { imported: 9 } });
    await settle();
    expect(now().pqImportStatus).toBeNull();
    expect(log.slice(-2)).toEqual([`setDbStatus ${JSON.stringify(status("Meine"))}`, 'setImportReport {"source":"pq","summary":{"imported":9}}']);

    emit("gc-browser-pgc-status", { active: true, stage: "adding", listName: "L" });
    emit("gc-browser-pgc-status", { active: false, stage: "error", listName: "L", error: "" });
    expect([now().pgcImportStatus, now().browserNotice?.text]).toEqual([null, "Project-GC-Import fehlgeschlagen."]);
  });

  it("patch favourite points and notes into the loaded list, and stop listening on unmount", async () => {
    const { hook, o } = await setup();
    emit("gc-cache-favorites-updated", { gcCode: "gc1a2b3", favoritePoints: 9 });
    const update = vi.mocked(o.setCaches).mock.calls[0][0] as (list: ReturnType<typeof cache>[]) => ReturnType<typeof cache>[];
    expect(update([cache("GC1A2B3"), cache("GC2")]).map((c) => c.favoritePoints)).toEqual([9, undefined]);
    hook.unmount();
    await settle();
    expect([...host.listeners.values()].every((set) => set.size === 0)).toBe(true);
  });
});

describe("the ways into the browser", () => {
  it.each([
    ["internal", "coord.info/GC1A2B", false, ["onOpenBrowserTab undefined"], [{ url: "https://coord.info/GC1A2B" }], [], 0],
    ["internal", " HTTPS://coord.info/GC1A2B ", true, ["onOpenBrowserTab undefined"], [{ url: "HTTPS://coord.info/GC1A2B" }], [], 1],
    ["system", "coord.info/GC1A2B", true, [], [], ["https://coord.info/GC1A2B"], 0],
    ["internal", "   ", false, [], [], [], 0],
  ])("with %s, %j (from the detached map: %s)", async (listingBrowser, text, fromDetachedMap, steps, opened, system, focused) => {
    const { now, log } = await setup({ listingBrowser });
    act(() => now().handleOpenListing(text, { fromDetachedMap }));
    await settle();
    expect(log).toEqual(steps);
    expect(argsOf("gc_browser_open_url")).toEqual(opened);
    expect(fakeAdapter.openUrl.mock.calls.map(([u]) => u)).toEqual(system);
    expect(argsOf("focus_main_window")).toHaveLength(focused);
  });

  it("shows a failure of the system browser as a toast, of the built-in one as the notice", async () => {
    const { now, o } = await setup({ listingBrowser: "system" }, { "opener|open_url": () => Promise.reject("kein Browser") });
    act(() => now().handleOpenListing("x.test"));
    await settle();
    expect(o.showToast).toHaveBeenCalledWith("error", "kein Browser");
    const built = await setup({}, { gc_browser_open_url: () => Promise.reject("Browser-Tab ist nicht geöffnet.") });
    act(() => built.now().handleOpenListing("x.test"));
    await settle();
    expect(built.now().browserNotice).toMatchObject({ kind: "error", text: "Browser-Tab ist nicht geöffnet." });
  });

  it.each([
    ["given codes", status("Meine"), [" gc1 ", "OC2", "GC2"], { listName: "SRVN_Meine", gcCodes: ["gc1", "GC2"] }],
    ["the export's codes without given ones", status("Meine"), [], { listName: "SRVN_Meine", gcCodes: ["GC3", "GC1"] }],
    ["a collection without a name", { ...status("Meine"), activeName: null }, ["GC1"], { listName: "SRVN_Export", gcCodes: ["GC1"] }],
    ["no open collection", status(null), ["GC1"], null],
    ["no GC code", status("Meine"), ["OC1", "LAB1"], null],
  ])("a Project-GC list from %s", async (_, dbStatus, codes, started) => {
    const { now, log } = await setup({ dbStatus });
    emit("gc-browser-download-blocked", { fileName: "a.exe", url: "" });
    act(() => now().handleImportProjectGcList(codes));
    await settle();
    expect(argsOf("gc_browser_start_pgc_vgps_import")).toEqual(started ? [started] : []);
    expect(log.includes("onOpenBrowserTab undefined")).toBe(started !== null);
    expect(now().browserNotice === null).toBe(started !== null);
  });

  it("uses no export codes when the export would write none", async () => {
    const { now } = await setup({ exportCacheCount: 0 });
    act(() => now().handleImportProjectGcList());
    expect(argsOf("gc_browser_start_pgc_vgps_import")).toEqual([]);
  });

  it("starts the Labs and pocket-query imports in the browser view, or says that a collection is needed", async () => {
    const { now, log } = await setup();
    act(() => now().handleStartLabsImport());
    act(() => now().handleStartPqImport({ nameInclude: "Harz" }));
    await settle();
    expect(log).toEqual(["onOpenBrowserTab undefined", "onOpenBrowserTab undefined"]);
    expect(argsOf("gc_browser_start_labs_import")).toHaveLength(1);
    expect(argsOf("gc_browser_start_pq_import")).toEqual([{ settings: { nameInclude: "Harz" } }]);
    const none = await setup({ dbStatus: status(null) });
    act(() => none.now().handleStartLabsImport());
    expect(none.o.showToast).toHaveBeenCalledWith("error", "Bitte zuerst eine Datenbank anlegen oder öffnen.");
    expect(none.log).toEqual([]);
  });
});

describe("the panel's commands", () => {
  const tabs = (kind: "list" | "cache" | null) => ({
    tabs: [{ id: 1, url: "u", title: "t", loading: false, hasGpxDownload: true, quickAddKind: kind, gcCode: null }],
    activeTabId: 1,
  });

  it("asks before a list's quick add, not before a cache's", async () => {
    const { now } = await setup({}, { gc_browser_quick_add_list: () => null, gc_browser_quick_add_cache: () => null });
    emit("gc-browser-tabs-changed", tabs("list"));
    expect(now().browserTabs).toHaveLength(1);
    host.dialogAnswers = [false, true];
    await act(() => now().handleBrowserQuickAdd());
    await act(() => now().handleBrowserQuickAdd());
    expect(fakeAdapter.message.mock.calls[0]).toEqual([
      "Möchtest du die geöffnete Liste als GPX herunterladen und in die aktuelle Datenbank „Meine“ importieren?",
      { title: "Liste importieren", kind: "info", buttons: "OkCancel", okLabel: "Importieren", cancelLabel: "Abbrechen" },
    ]);
    expect(host.calls.filter((c) => c.startsWith("gc_browser_quick"))).toEqual(["gc_browser_quick_add_list"]);
    emit("gc-browser-tabs-changed", tabs("cache"));
    await act(() => now().handleBrowserQuickAdd());
    expect(fakeAdapter.message).toHaveBeenCalledTimes(2);
    expect(host.calls.filter((c) => c.startsWith("gc_browser_quick"))).toEqual(["gc_browser_quick_add_list", "gc_browser_quick_add_cache"]);
  });

  it("turns a failed command into the notice and an absent collection into a warning", async () => {
    const { now } = await setup({}, { gc_browser_close_tab: () => Promise.reject("Tab-Sperre fehlgeschlagen") });
    act(() => now().handleBrowserCloseTab(2));
    await settle();
    expect(now().browserNotice).toMatchObject({ kind: "error", text: "Tab-Sperre fehlgeschlagen" });
    const none = await setup({ dbStatus: status(null) });
    await act(() => none.now().handleBrowserQuickAdd());
    expect(none.now().browserNotice).toMatchObject({ kind: "warning", text: "Bitte zuerst eine Datenbank anlegen oder öffnen." });
    expect(host.calls.filter((c) => c.startsWith("gc_browser_quick"))).toEqual([]);
  });
});
