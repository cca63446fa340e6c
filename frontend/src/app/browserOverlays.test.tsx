// The browser's native tab is laid over the page, so it must step aside for
// everything the App root opens over the browser view. Every dialog kind of
// the root is listed here by its type, so a kind added later fails to compile
// until it is listed, and fails here when it does not count as an overlay.
import { describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { BrowserPanelProps } from "../browser/panel/BrowserPanel";
import { deferred, emitHostEvent, host } from "../test/fakeHost";
import { cache, startBackend, status } from "../test/fixtures";
import { DEFAULT_SETTINGS } from "../settings/normalizeSettings";
import type { AppDialog, AppDialogKind } from "./dialogs/appDialog";
import type { AppDialogs } from "./dialogs/AppDialogsContext";

vi.mock("../host/adapter", async () => (await import("../test/fakeHost")).fakeAdapter);

const seen = vi.hoisted(() => ({ dialogs: null as AppDialogs | null }));

// The root's own dialog state, handed to the test so that it can open each kind.
vi.mock("./dialogs/useAppDialogState", async (importOriginal) => {
  const real = await importOriginal<typeof import("./dialogs/useAppDialogState")>();
  return {
    useAppDialogState: () => {
      const state = real.useAppDialogState();
      seen.dialogs = state;
      return state;
    },
  };
});

// The panel as the root renders it; only its overlayOpen is read here.
vi.mock("../browser/panel/BrowserPanel", () => ({
  BrowserPanel: (p: BrowserPanelProps) => <div data-testid="browser-panel" data-overlay={String(p.overlayOpen)} />,
}));

const { AppShell } = await import("./AppShell");

const harz = cache("GC1A2B3", { lat: 51.8, lon: 10.6, url: "https://coord.info/GC1A2B3" } as never);

const EVERY_DIALOG: { [K in AppDialogKind]: Extract<AppDialog, { kind: K }> } = {
  settings: { kind: "settings" },
  filter: { kind: "filter" },
  help: { kind: "help" },
  about: { kind: "about" },
  elevation: { kind: "elevation" },
  gcCodes: { kind: "gcCodes" },
  gpxExport: { kind: "gpxExport" },
  pqHousekeeping: { kind: "pqHousekeeping" },
  createDb: { kind: "createDb" },
  renameDb: { kind: "renameDb", target: { path: "/db/Harz.db", name: "Harz" } },
  health: { kind: "health" },
  calculator: { kind: "calculator" },
  tour: { kind: "tour", filtered: [harz] },
  editCache: { kind: "editCache", target: { cache: harz, storedAttributes: [], tab: "general" } },
  createCache: { kind: "createCache" },
  bulkEdit: { kind: "bulkEdit" },
  transfer: { kind: "transfer", overrideCodes: null },
};

const overlay = () => screen.getByTestId("browser-panel").dataset.overlay;
const click = (id: string) => fireEvent.click(document.getElementById(id)!);

/** The root with Harz open and the browser view shown, by default with nothing over it. */
async function browserView(handlers: Parameters<typeof startBackend>[0] = {}, clear = true) {
  startBackend({ get_db_status: () => status("Harz"), get_caches: () => [harz], ...handlers });
  render(<AppShell />);
  await waitFor(() => expect(document.getElementById("db-switcher-btn")!.textContent).toBe("Harz"));
  await waitFor(() => expect(host.listeners.has("gc-browser-gpx-downloaded")).toBe(true));
  click("tab-geocaching");
  if (clear) expect(overlay()).toBe("false");
}

describe("the browser view steps aside", () => {
  it.each(Object.values(EVERY_DIALOG).map((d) => [d.kind, d] as const))("for the dialog %s", async (_, dialog) => {
    await browserView();
    act(() => seen.dialogs!.openDialog(dialog));
    await waitFor(() => expect(overlay()).toBe("true"));
    act(() => seen.dialogs!.closeDialog());
    await waitFor(() => expect(overlay()).toBe("false"));
  });

  it.each(["db-switcher-btn", "export-menu-btn", "import-menu-btn"])("for the menu of %s", async (id) => {
    await browserView();
    click(id);
    expect(overlay()).toBe("true");
    click(id);
    expect(overlay()).toBe("false");
  });

  it("for a file dragged over the window", async () => {
    await browserView();
    act(() => emitHostEvent("sorvane://drag-drop", { type: "enter", paths: [] }));
    expect(overlay()).toBe("true");
    act(() => emitHostEvent("sorvane://drag-drop", { type: "leave", paths: [] }));
    expect(overlay()).toBe("false");
  });

  it("for the transfer progress and then the import report of a downloaded file", async () => {
    const importing = deferred<unknown>();
    await browserView({ import_gpx_files: () => importing.promise, cleanup_browser_download: () => null });
    host.dialogAnswers = [true];
    act(() =>
      emitHostEvent("gc-browser-gpx-downloaded", {
        paths: ["/dl/a.gpx"], gpxNames: ["a.gpx"], fileName: "a.gpx", fromZip: false, cleanupPath: "/dl/a.gpx",
        url: "u", autoImport: false, pageFavoritePoints: null, pageFavoriteGcCode: null,
      }),
    );
    await waitFor(() => expect(screen.getByTestId("transfer-progress")).toBeTruthy());
    // An overlay counts itself once its effects have run, which may be after the paint that shows it.
    await waitFor(() => expect(overlay()).toBe("true"));
    await act(async () => importing.resolve({ imported: 1, updated: 0, warnings: [] }));
    await waitFor(() => expect(screen.getByTestId("import-summary")).toBeTruthy());
    expect(screen.queryByTestId("transfer-progress")).toBeNull();
    await waitFor(() => expect(overlay()).toBe("true"));
  });

  it("for a macro's popup", async () => {
    await browserView();
    act(() =>
      emitHostEvent("macro-ui-request", {
        requestId: "macro_ui_1", title: "Frage", description: null, width: null, fields: [], dryRun: false,
        buttons: [{ id: "ok", label: "OK", variant: "primary", cancel: false }],
      }),
    );
    await waitFor(() => expect(overlay()).toBe("true"));
  });

  it("for the profile offer", async () => {
    await browserView();
    act(() => emitHostEvent("gc-browser-user-profile", { username: "Waldläufer42", homeLat: null, homeLon: null }));
    await waitFor(() => expect(overlay()).toBe("true"));
  });

  it("for the update notice", async () => {
    await browserView({
      get_app_settings: () => ({ ...DEFAULT_SETTINGS, checkForUpdates: true }),
      check_for_updates: () => ({ currentVersion: "0.4.20-alpha", latestVersion: "99.0.0", updateAvailable: true, downloadUrl: "https://u.test/x.exe", canAutoInstall: false }),
    }, false);
    await waitFor(() => expect(document.getElementById("update-modal-title")).toBeTruthy());
    await waitFor(() => expect(overlay()).toBe("true"));
    fireEvent.click(screen.getAllByRole("button", { name: "Schließen" }).at(-1)!);
    await waitFor(() => expect(overlay()).toBe("false"));
  });
});
