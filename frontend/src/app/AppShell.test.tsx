import { afterEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { AppShell } from "./AppShell";
import { emitHostEvent, host } from "./testing/fakeHost";
import { cache, commandOrder, entry, startBackend, status } from "./testing/fixtures";
import { DEFAULT_SETTINGS } from "../settings/normalizeSettings";

vi.mock("../host/adapter", async () => (await import("./testing/fakeHost")).fakeAdapter);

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
      "get_app_settings",
      "get_saved_filters",
      "listen sorvane://drag-drop",
      "listen gc-macro-show-browser",
      "get_db_status",
      "is_detached_map_open",
      "listen detached-map-closed",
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
    expect(document.getElementById("map-placeholder")).not.toBeNull();
  });

  it("shows the browser tab when a running macro asks for it", async () => {
    startBackend();
    render(<AppShell />);
    await waitFor(() => expect(host.listeners.has("gc-macro-show-browser")).toBe(true));
    act(() => emitHostEvent("gc-macro-show-browser", null));
    expect(document.getElementById("tab-geocaching")!.className).toContain("active");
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
