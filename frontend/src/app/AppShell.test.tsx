import { afterEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { AppShell } from "./AppShell";
import { deferred, emitHostEvent, fakeAdapter, host } from "../test/fakeHost";
import { cache, commandOrder, entry, startBackend, status } from "../test/fixtures";
import { DEFAULT_SETTINGS } from "../settings/normalizeSettings";
import { uiTexts } from "../i18n/uiTexts";
import { testCache } from "../domain/testCache";
import { installLeafletEnvironment, lastMap, layersOf } from "../map/testing/leafletJsdom";
import L from "leaflet";

const de = uiTexts.de;

vi.mock("../host/adapter", async () => (await import("../test/fakeHost")).fakeAdapter);

afterEach(() => vi.useRealTimers());

const toastText = () => screen.queryByRole("status")?.textContent ?? null;
const click = (id: string) => fireEvent.click(document.getElementById(id)!);

describe("start-up", () => {
  it("asks settings, presets, subscribes, loads status then list, and asks for the detached map last", async () => {
    startBackend({ get_db_status: () => status("Harz"), get_caches: () => [cache("GC1")] });
    render(<AppShell />);
    await waitFor(() => expect(host.calls).toContain("get_caches"));
    await act(async () => undefined);
    expect(commandOrder()).toEqual([
      "listen search-index-state",
      "get_search_index_state",
      "get_app_settings",
      "get_saved_filters",
      "listen sorvane://drag-drop",
      "listen gc-macro-show-browser",
      "listen macro-ui-request",
      "listen gc-browser-user-profile",
      "get_db_status",
      "listen transfer-progress",
      "listen gc-browser-tabs-changed",
      "listen gc-browser-progress",
      "listen gc-browser-download-blocked",
      "listen gc-browser-download-failed",
      "listen gc-browser-zip-no-gpx",
      "listen gc-cache-favorites-updated",
      "listen gc-cache-personal-note-updated",
      "listen gc-browser-pgc-status",
      "listen gc-browser-labs-status",
      "listen gc-browser-pq-status",
      "listen gc-browser-gpx-downloaded",
      "listen gc-browser-csv-downloaded",
      "is_detached_map_open",
      "listen detached-map-closed",
      "listen detached-map-action",
      "get_caches",
    ]);
  });

  it("on a first start without a database asks no list and shows the empty switcher", async () => {
    startBackend();
    render(<AppShell />);
    await waitFor(() => expect(host.calls).toContain("is_detached_map_open"));
    await act(async () => undefined);
    expect(host.calls).not.toContain("get_caches");
    expect(document.getElementById("db-switcher-btn")!.textContent).toBe("Keine DB gewählt");
    expect((document.getElementById("export-menu-btn") as HTMLButtonElement).disabled).toBe(true);
  });

  it("shows a failing status as an error toast", async () => {
    startBackend({ get_db_status: () => { throw "Datenbank-Sperre fehlgeschlagen"; } });
    render(<AppShell />);
    await waitFor(() => expect(toastText()).toBe("Datenbank-Sperre fehlgeschlagen"));
  });
});

describe("tabs", () => {
  it("rebuilds the caches tab on each visit and keeps the databases tab after its first", async () => {
    startBackend({ get_db_status: () => status("Harz", [entry("Harz")]), get_caches: () => [cache("GC1")] });
    render(<AppShell />);
    await waitFor(() => expect(document.querySelector(".caches-tab")).not.toBeNull());
    click("tab-databases");
    expect(document.querySelector(".caches-tab")).toBeNull();
    expect(document.getElementById("databases-tab")!.parentElement!.className).toBe("tab-keepalive-pane");
    click("tab-map");
    expect(document.getElementById("databases-tab")!.parentElement!.className).toBe("tab-keepalive-pane is-hidden");
    expect(screen.getByTestId("map-view")).toBeTruthy();
  });

  it("shows the browser tab when a running macro asks for it", async () => {
    startBackend();
    render(<AppShell />);
    await waitFor(() => expect(host.listeners.has("gc-macro-show-browser")).toBe(true));
    act(() => emitHostEvent("gc-macro-show-browser", null));
    expect(document.getElementById("tab-geocaching")!.className).toContain("active");
  });
});

describe("the ways into the browser view", () => {
  it("opens the detached map's listing in the built-in browser and brings the main window forward", async () => {
    startBackend({ gc_browser_open_url: () => null, focus_main_window: () => null });
    render(<AppShell />);
    await waitFor(() => expect(host.listeners.has("detached-map-action")).toBe(true));
    act(() => emitHostEvent("detached-map-action", { type: "open-listing", url: "https://coord.info/GC1A2B" }, "detached-map"));
    await waitFor(() => expect(host.calls).toContain("focus_main_window"));
    expect(fakeAdapter.invoke.mock.calls.filter(([c]) => c === "gc_browser_open_url").at(-1)![1]).toEqual({ url: "https://coord.info/GC1A2B" });
    expect(document.getElementById("tab-geocaching")!.className).toContain("active");
  });

  it("starts loading the found Labs from the actions menu in the browser view", async () => {
    startBackend({ get_db_status: () => status("Harz"), get_caches: () => [cache("GC1")], gc_browser_start_labs_import: () => null });
    render(<AppShell />);
    fireEvent.click(await screen.findByRole("button", { name: /Aktionen/ }));
    fireEvent.click(screen.getByRole("button", { name: "Gefundene Labs laden" }));
    await waitFor(() => expect(host.calls).toContain("gc_browser_start_labs_import"));
    expect(document.getElementById("tab-geocaching")!.className).toContain("active");
    expect(toastText()).toBeNull();
  });
});

describe("global keys", () => {
  it("Mod+F shows the caches tab; on the macros tab it only keeps the page's own search away", async () => {
    startBackend();
    render(<AppShell />);
    click("tab-macros");
    const onMacros = new KeyboardEvent("keydown", { key: "f", ctrlKey: true, cancelable: true });
    window.dispatchEvent(onMacros);
    expect(onMacros.defaultPrevented).toBe(true);
    expect(document.getElementById("tab-macros")!.className).toContain("active");
    click("tab-databases");
    act(() => {
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "F", metaKey: true, cancelable: true }));
    });
    expect(document.getElementById("tab-caches")!.className).toContain("active");
  });

  it("keeps the page's context menu only on text fields", () => {
    startBackend();
    render(<AppShell />);
    const onPage = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    document.body.dispatchEvent(onPage);
    expect(onPage.defaultPrevented).toBe(true);
    const input = document.body.appendChild(document.createElement("input"));
    const onInput = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    input.dispatchEvent(onInput);
    expect(onInput.defaultPrevented).toBe(false);
    input.remove();
  });
});

describe("dropping files", () => {
  it("shows the overlay while dragging and imports dropped GPX files into the open collection", async () => {
    const imported: unknown[] = [];
    startBackend({
      get_db_status: () => status("Harz"),
      import_gpx_files: (a) => {
        imported.push(a?.paths);
        return { imported: 1 };
      },
    });
    render(<AppShell />);
    await waitFor(() => expect(document.getElementById("db-switcher-btn")!.textContent).toBe("Harz"));
    act(() => emitHostEvent("sorvane://drag-drop", { type: "enter", paths: [] }));
    expect(document.getElementById("drag-drop-overlay")!.textContent).toContain("Ziel-Datenbank: Harz");
    act(() => emitHostEvent("sorvane://drag-drop", { type: "leave", paths: [] }));
    expect(document.getElementById("drag-drop-overlay")).toBeNull();
    act(() => emitHostEvent("sorvane://drag-drop", { type: "drop", paths: ["/tmp/a.gpx", "/tmp/notes.pdf", "/tmp/b.ZIP"] }));
    await waitFor(() => expect(imported).toEqual([["/tmp/a.gpx", "/tmp/b.ZIP"]]));
  });

  it("without an open collection tells the user instead of importing", async () => {
    startBackend();
    render(<AppShell />);
    await waitFor(() => expect(host.listeners.has("sorvane://drag-drop")).toBe(true));
    act(() => emitHostEvent("sorvane://drag-drop", { type: "enter", paths: [] }));
    expect(document.querySelector(".drag-drop-card")!.className).toBe("drag-drop-card disabled");
    act(() => emitHostEvent("sorvane://drag-drop", { type: "drop", paths: ["/tmp/a.gpx"] }));
    await waitFor(() => expect(toastText()).toBe("Bitte zuerst eine Datenbank anlegen oder öffnen."));
    expect(host.calls).not.toContain("import_gpx_files");
  });
});

describe("settings", () => {
  it("opens the settings dialog in the chosen language", async () => {
    startBackend({ get_app_settings: () => ({ ...DEFAULT_SETTINGS, language: "en", checkForUpdates: false }) });
    render(<AppShell />);
    await waitFor(() => expect(document.documentElement.getAttribute("lang")).toBe("en"));
    fireEvent.click(screen.getByRole("button", { name: "Settings" }));
    expect(screen.getByRole("dialog", { name: "Settings" })).toBeTruthy();
  });

  it("shows a failed save as an error toast, reports it and shows the back end's settings again", async () => {
    startBackend({ save_app_settings: () => { throw "Datenbank-Sperre fehlgeschlagen"; } });
    render(<AppShell />);
    fireEvent.click(await screen.findByRole("button", { name: "Einstellungen" }));
    fireEvent.click(document.getElementById("settings-language-en")!);
    await waitFor(() => expect(toastText()).toBe("Datenbank-Sperre fehlgeschlagen"));
    expect(screen.getByRole("status").className).toContain("toast-error");
    expect(host.calls).toContain("log_frontend_error");
    await waitFor(() => expect(document.documentElement.getAttribute("lang")).toBe("de"));
    expect(document.getElementById("settings-language-de")!.className).toContain("active");
  });
});

describe("the GPX import from the import menu", () => {
  it("is refused without an open collection", async () => {
    startBackend();
    render(<AppShell />);
    click("import-menu-btn");
    const entry = document.getElementById("import-menu-gpx") as HTMLButtonElement;
    expect([entry.disabled, entry.title]).toEqual([true, "Bitte zuerst eine Datenbank anlegen oder öffnen."]);
  });

  it("imports the chosen files, then shows the reloaded list in the caches tab", async () => {
    const importing = deferred<unknown>();
    let imported = false;
    startBackend({
      get_db_status: () => status("Harz", [], { cacheCount: imported ? 2 : 0 }),
      get_caches: () => (imported ? [cache("GC1"), cache("GC2")] : []),
      import_gpx_files: () => importing.promise.then((summary) => ((imported = true), summary)),
    });
    render(<AppShell />);
    await waitFor(() => expect(document.getElementById("db-switcher-btn")!.textContent).toBe("Harz"));
    click("tab-databases");
    host.dialogAnswers = [["/gpx/a.gpx", "/gpx/b.zip"]];
    click("import-menu-btn");
    click("import-menu-gpx");
    await waitFor(() => expect(document.getElementById("import-menu-btn")!.textContent).toBe("Importiere..."));
    expect(document.getElementById("import-dropdown")).toBeNull();
    expect(fakeAdapter.openDialog.mock.calls.at(-1)![0]).toEqual({
      title: "GPX- oder ZIP-Datei(en) importieren",
      multiple: true,
      filters: [
        { name: "GPX- und ZIP-Dateien", extensions: ["gpx", "zip"] },
        { name: "GPX-Dateien", extensions: ["gpx"] },
        { name: "ZIP-Archiv", extensions: ["zip"] },
      ],
    });
    expect(fakeAdapter.invoke).toHaveBeenCalledWith("import_gpx_files", { paths: ["/gpx/a.gpx", "/gpx/b.zip"] });
    await act(async () => importing.resolve({ newCaches: 2 }));
    await waitFor(() => expect(document.querySelector("#tab-caches .tab-count")!.textContent).toBe("2"));
    expect(document.getElementById("tab-caches")!.className).toContain("active");
    // The caches tab asks for its columns when it mounts, which may fall either side of the reload.
    expect(host.calls.filter((c) => c !== "get_table_columns").slice(-2)).toEqual(["get_db_status", "get_caches"]);
    expect(document.getElementById("import-menu-btn")!.textContent).toBe("Import");
  });

  it("shows a failed import as an error toast and reloads nothing", async () => {
    startBackend({
      get_db_status: () => status("Harz"),
      import_gpx_files: () => {
        throw "Import-Task fehlgeschlagen: Datei nicht lesbar";
      },
    });
    render(<AppShell />);
    await waitFor(() => expect(document.getElementById("db-switcher-btn")!.textContent).toBe("Harz"));
    const loads = host.calls.length;
    host.dialogAnswers = ["/gpx/a.gpx"];
    click("import-menu-btn");
    click("import-menu-gpx");
    await waitFor(() => expect(toastText()).toBe("Import-Task fehlgeschlagen: Datei nicht lesbar"));
    expect(host.calls.slice(loads).filter((c) => c !== "log_frontend_error" && c !== "get_table_columns")).toEqual(["import_gpx_files"]);
  });
});

describe("the empty collection's GSAK button", () => {
  it("asks for a GSAK database and imports it", async () => {
    startBackend({ get_db_status: () => status("Harz", [], { cacheCount: 0 }), get_caches: () => [], import_gsak_database: () => ({ imported: 0 }) });
    render(<AppShell />);
    const button = await screen.findByRole("button", { name: de.btnImportGsak });
    expect((button as HTMLButtonElement).disabled).toBe(false);
    host.dialogAnswers = ["/p/sqlite.db3"];
    fireEvent.click(button);
    await waitFor(() => expect(fakeAdapter.invoke).toHaveBeenCalledWith("import_gsak_database", { path: "/p/sqlite.db3" }));
  });
});

describe("the databases tab's imports", () => {
  it.each([
    { label: de.btnImportGpx, answer: ["/gpx/a.gpx"], command: "import_gpx_files", args: { paths: ["/gpx/a.gpx"] } },
    { label: de.btnImportFieldNotes, answer: ["/p/geocache_visits.txt"], command: "import_field_notes", args: { paths: ["/p/geocache_visits.txt"] } },
    { label: de.btnImportGsak, answer: "/p/sqlite.db3", command: "import_gsak_database", args: { path: "/p/sqlite.db3" } },
  ])("$label asks for its files and imports them", async ({ label, answer, command, args }) => {
    startBackend({ get_db_status: () => status("Harz"), get_caches: () => [cache("GC1")], [command]: () => ({}) });
    render(<AppShell />);
    await waitFor(() => expect(document.getElementById("db-switcher-btn")!.textContent).toBe("Harz"));
    click("tab-databases");
    const button = within(document.getElementById("databases-tab")!).getByRole("button", { name: label }) as HTMLButtonElement;
    expect(button.disabled).toBe(false);
    host.dialogAnswers = [answer];
    fireEvent.click(button);
    await waitFor(() => expect(fakeAdapter.invoke).toHaveBeenCalledWith(command, args));
  });
});

describe("the GC-code import from the import menu", () => {
  it("reads the clipboard, sends only the new codes and shows the first one in the table", async () => {
    Object.defineProperty(navigator, "clipboard", { value: { readText: () => Promise.resolve("gc1, GC2 https://coord.info/GC9") }, configurable: true });
    const sent: unknown[] = [];
    let imported = false;
    startBackend({
      get_db_status: () => status("Harz", [], { cacheCount: imported ? 3 : 1 }),
      get_caches: () => (imported ? [cache("GC1"), cache("GC2"), cache("GC9")] : [cache("GC1")]),
      import_gc_codes: (args) => {
        sent.push(args);
        imported = true;
        return { inserted: 2, alreadyExists: 0, insertedCodes: ["GC2", "GC9"], totalUnique: 2, totalInDb: 3 };
      },
    });
    render(<AppShell />);
    await waitFor(() => expect(document.getElementById("db-switcher-btn")!.textContent).toBe("Harz"));
    click("tab-databases");
    click("import-menu-btn");
    click("import-menu-gc-codes");
    const dialog = await screen.findByTestId("import-gc-codes");
    expect(document.getElementById("import-dropdown")).toBeNull();
    expect(dialog.querySelector("h3")!.textContent).toBe("GC-Codes aus Zwischenablage importieren · Harz");
    await waitFor(() => expect((document.getElementById("import-gc-codes-text") as HTMLTextAreaElement).value).toContain("GC9"));
    fireEvent.click(screen.getByText("Leere Caches anlegen (2)"));
    await waitFor(() => expect(screen.queryByTestId("import-gc-codes")).toBeNull());
    expect(sent).toEqual([{ gcCodes: ["GC2", "GC9"], userData1: null }]);
    await waitFor(() => expect(document.querySelector("#tab-caches .tab-count")!.textContent).toBe("3"));
    expect(document.getElementById("tab-caches")!.className).toContain("active");
    expect(toastText()).toBe(de.importCodesSuccessToast(2, 0));
  });
});

describe("menus and dialogs close", () => {
  it("on a press outside the menu, and the create dialog on Escape and on its backdrop", async () => {
    startBackend();
    render(<AppShell />);
    click("db-switcher-btn");
    fireEvent.mouseDown(document.getElementById("db-dropdown")!);
    expect(document.getElementById("db-dropdown")).not.toBeNull();
    fireEvent.mouseDown(document.body);
    expect(document.getElementById("db-dropdown")).toBeNull();
    click("db-switcher-btn");
    click("db-menu-new");
    expect(document.getElementById("db-dropdown")).toBeNull();
    fireEvent.keyDown(document.getElementById("new-db-name-input")!, { key: "Escape" });
    expect(document.getElementById("new-db-dialog")).toBeNull();
    click("db-switcher-btn");
    click("db-menu-new");
    fireEvent.mouseDown(document.getElementById("new-db-dialog")!);
    expect(document.getElementById("new-db-dialog")).not.toBeNull();
    fireEvent.mouseDown(document.getElementById("new-db-dialog")!.parentElement!);
    expect(document.getElementById("new-db-dialog")).toBeNull();
  });
});

describe("the filter in force", { timeout: 20000 }, () => {
  const rows = [cache("GC1", { name: "Alte Dose", userFlag: true }), cache("GC2", { name: "Brücke" }), cache("GC3", { name: "Kleine Dose" })];
  const count = () => document.querySelector(".result-count")!.textContent;
  const presetSelect = () => document.querySelector(".toolbar-preset-select") as HTMLSelectElement;

  it("narrows the list by search, flag toggle and toolbar preset, and the reset brings all back", async () => {
    startBackend({
      get_db_status: () => status("Harz"),
      get_caches: () => rows,
      get_saved_filters: () => [{ id: "p1", name: "Dosen", filter: { nameQuery: "dose" } }],
    });
    render(<AppShell />);
    await waitFor(() => expect(count()).toBe("3 Caches"));
    fireEvent.change(document.getElementById("cache-search-input")!, { target: { value: "gc1 alte" } });
    await waitFor(() => expect(count()).toBe("1 / 3 Caches"));
    fireEvent.click(screen.getByRole("button", { name: "Suche zurücksetzen" }));
    await waitFor(() => expect(count()).toBe("3 Caches"));

    fireEvent.click(document.querySelector(".toolbar-flag-btn")!);
    await waitFor(() => expect(count()).toBe("1 / 3 Caches"));
    expect(document.querySelector(".filter-active-badge")!.textContent).toBe("1");
    fireEvent.click(document.querySelector(".toolbar-flag-btn")!);

    await waitFor(() => expect(presetSelect().disabled).toBe(false));
    fireEvent.change(presetSelect(), { target: { value: "p1" } });
    await waitFor(() => expect(count()).toBe("2 / 3 Caches"));
    expect(presetSelect().value).toBe("p1");
    expect(presetSelect().options[0].textContent).toBe("— Filter aufheben —");
    fireEvent.click(screen.getByRole("button", { name: /Zurücksetzen/ }));
    await waitFor(() => expect(count()).toBe("3 Caches"));
    expect(presetSelect().value).toBe("");
  });

  it("a preset's distance filter reaches the map as its radius overlay, around home", async () => {
    installLeafletEnvironment();
    onTestFinished(() => void vi.restoreAllMocks());
    startBackend({
      get_app_settings: () => ({ ...DEFAULT_SETTINGS, homeLat: 50.1, homeLon: 8.6 }),
      get_db_status: () => status("Harz"),
      get_caches: () => rows,
      get_saved_filters: () => [{ id: "p1", name: "Nah", filter: { maxDistanceKm: 5 } }],
    });
    render(<AppShell />);
    await waitFor(() => expect(presetSelect().disabled).toBe(false));
    fireEvent.change(presetSelect(), { target: { value: "p1" } });
    await waitFor(() => expect(presetSelect().value).toBe("p1"));
    click("tab-map");
    await waitFor(() => expect(document.querySelector(".map-radius-pill")?.textContent).toBe("Umkreis: ≤ 5,0 km"));
    await waitFor(() => {
      const circles = layersOf(lastMap(), (l): l is L.Circle => l instanceof L.Circle);
      expect(circles.map((c) => [c.getLatLng().lat, c.getLatLng().lng, c.getRadius()])).toEqual([[50.1, 8.6, 5000]]);
    });
  });

  it("a custom distance centre orders and measures the exported CSV as the table shows it", async () => {
    const near = [testCache({ gcCode: "GCA", lat: 50, lon: 8 }), testCache({ gcCode: "GCB", lat: 51, lon: 8 })];
    let written = "";
    startBackend({
      get_app_settings: () => ({ ...DEFAULT_SETTINGS, homeLat: 50, homeLon: 8 }),
      get_db_status: () => status("Harz"),
      get_caches: () => near,
      get_saved_filters: () => [
        { id: "p1", name: "Mitte", filter: { maxDistanceKm: 500, distanceCenterMode: "custom", distanceCenterLat: 51, distanceCenterLon: 8 } },
      ],
      export_csv_file: (a) => {
        written = String(a?.content);
        return a?.path;
      },
    });
    render(<AppShell />);
    await waitFor(() => expect(presetSelect().disabled).toBe(false));
    fireEvent.change(presetSelect(), { target: { value: "p1" } });
    await waitFor(() => expect(presetSelect().value).toBe("p1"));
    fireEvent.click(document.querySelector('th[data-col-id="distance"]')!);
    host.dialogAnswers = ["/o/t.csv"];
    click("export-menu-btn");
    click("export-menu-csv");
    await waitFor(() => expect(written).not.toBe(""));
    const lines = written.trim().split("\r\n");
    // Nearest to the centre first, and its distance measured from there, not from home.
    expect(lines.map((l) => l.match(/"GC[AB]"/)?.[0])).toEqual(['"GCB"', '"GCA"']);
    expect(lines[0]).toContain('"0 m"');
    expect(lines[1]).toContain('"111 km"');
  });

  it("a failed description match keeps nothing and says why", async () => {
    startBackend({
      get_db_status: () => status("Harz"),
      get_caches: () => rows,
      match_description_rules: () => Promise.reject("Beschreibungssuche fehlgeschlagen: kaputt"),
    });
    render(<AppShell />);
    await waitFor(() => expect(count()).toBe("3 Caches"));
    fireEvent.click(document.querySelector(".filter-open-btn")!);
    fireEvent.click(screen.getByRole("tab", { name: /Beschreibung/ }));
    fireEvent.click(screen.getAllByRole("button", { name: "Bedingung hinzufügen" })[0]);
    fireEvent.change(document.querySelector(".desc-rule-term")!, { target: { value: "dose" } });
    fireEvent.click(screen.getByRole("button", { name: /Filter anwenden/ }));
    await waitFor(() => expect(toastText()).toBe("Beschreibungssuche fehlgeschlagen: kaputt"));
    expect(count()).toBe("0 / 3 Caches");
  });
});

describe("update dialog at start", () => {
  const UPDATE = {
    currentVersion: "0.4.20-alpha",
    latestVersion: "99.0.0",
    updateAvailable: true,
    downloadUrl: "https://updates.example.org/SRVN/SRVN_Setup.exe",
    canAutoInstall: false,
  };
  it("opens once for an available update and stays closed after closing", async () => {
    startBackend({ get_app_settings: () => ({ ...DEFAULT_SETTINGS, checkForUpdates: true }), check_for_updates: () => UPDATE });
    render(<AppShell />);
    await waitFor(() => expect(document.getElementById("update-modal-title")).toBeTruthy());
    fireEvent.click(screen.getAllByRole("button", { name: "Schließen" }).at(-1)!);
    await act(async () => undefined);
    expect(document.getElementById("update-modal-title")).toBeNull();
    expect(host.calls.filter((c) => c === "check_for_updates")).toHaveLength(1);
  });

  it.each([
    ["no update", () => ({ ...UPDATE, updateAvailable: false })],
    ["a failed check", () => { throw "Versionsprüfung fehlgeschlagen: Kein Update-Server eingerichtet."; }],
  ])("%s never opens it", async (_label, check) => {
    startBackend({ get_app_settings: () => ({ ...DEFAULT_SETTINGS, checkForUpdates: true }), check_for_updates: check });
    render(<AppShell />);
    await waitFor(() => expect(host.calls).toContain("check_for_updates"));
    await act(async () => undefined);
    expect(document.getElementById("update-modal-title")).toBeNull();
    expect(screen.queryByRole("status")?.textContent ?? "").not.toContain("Versionsprüfung");
  });
});

describe("the cache dialogs", () => {
  const open = async (handlers: Record<string, (args?: Record<string, unknown>) => unknown>) => {
    startBackend({ get_db_status: () => status("Harz", [entry("Harz"), entry("Urlaub")]), get_caches: () => [cache("GC1", { lat: 50, lon: 8 })], get_table_columns: () => null, ...handlers });
    render(<AppShell />);
    await waitFor(() => expect(document.querySelector('tr[data-gc-code="GC1"]')).not.toBeNull());
  };

  it("the toolbar's create button opens the editor in create mode; saving creates, reloads and selects the new cache", async () => {
    const created: unknown[] = [];
    await open({ create_cache: (a) => (created.push(a?.data), cache("GC77", { lat: 51, lon: 7 })) });
    fireEvent.click(document.querySelector(".toolbar-create-btn")!);
    expect(screen.getByText(de.createCacheModalTitle)).toBeTruthy();
    for (const [id, value] of [["edit-code", "gc77"], ["edit-name", "Neu"], ["edit-lat", "51"], ["edit-lon", "7"]]) fireEvent.change(screen.getByTestId(id), { target: { value } });
    await act(async () => {
      fireEvent.click(screen.getByTestId("edit-save"));
    });
    await waitFor(() => expect(screen.queryByTestId("cache-edit-dialog")).toBeNull());
    expect(created).toEqual([expect.objectContaining({ gcCode: "GC77", name: "Neu", lat: 51, lon: 7 })]);
    expect(toastText()).toBe(de.toastCacheCreated("GC77"));
  });

  it("the detail panel's edit button opens no editor when the record cannot be loaded", async () => {
    await open({
      get_cache_detail: () => {
        throw "Cache 'GC1' konnte nicht geladen werden: weg";
      },
      get_cache_attributes: () => [],
      get_waypoints: () => [],
      get_cache_logs: () => [],
    });
    fireEvent.click(document.querySelector('tr[data-gc-code="GC1"] td.col-name')!);
    // The panel may come a render later when the machine is busy.
    const editButton = await waitFor(() => {
      const button = document.querySelector(".detail-footer .btn-primary");
      expect(button).not.toBeNull();
      return button!;
    });
    await act(async () => {
      fireEvent.click(editButton);
    });
    expect(toastText()).toBe("Cache 'GC1' konnte nicht geladen werden: weg");
    expect(screen.queryByTestId("cache-edit-dialog")).toBeNull();
    expect(host.calls).not.toContain("update_cache");
  });

  it("a copy from the selection bar shows the progress overlay while the command runs", async () => {
    const pending = deferred<unknown>();
    await open({ transfer_caches_to_database: () => pending.promise });
    fireEvent.click(document.querySelector('tr[data-gc-code="GC1"] td.col-check')!);
    fireEvent.click(screen.getByRole("button", { name: de.selectionTransferBtn }));
    expect(screen.getByTestId("scope-selected").getAttribute("aria-pressed")).toBe("true");
    await act(async () => {
      fireEvent.click(screen.getByTestId("transfer-submit"));
    });
    expect(screen.getByTestId("transfer-progress")).toBeTruthy();
    await act(async () => pending.reject("Quelle und Ziel dürfen nicht dieselbe Datenbank sein."));
    expect(screen.queryByTestId("transfer-progress")).toBeNull();
    expect(screen.getByTestId("transfer-error").textContent).toBe("Quelle und Ziel dürfen nicht dieselbe Datenbank sein.");
  });
});
