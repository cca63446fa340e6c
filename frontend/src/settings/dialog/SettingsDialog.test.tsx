import { afterEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { invoke } from "../../host/adapter";
import { uiTexts } from "../../i18n/uiTexts";
import { makeInvoke } from "../../test/hostMock";
import type { AppSettings } from "../../domain/appSettings";
import { DEFAULT_SETTINGS } from "../normalizeSettings";
import { SettingsDialog } from "./SettingsDialog";

vi.mock("../../host/adapter", () => ({ invoke: vi.fn() }));
const mockedInvoke = vi.mocked(invoke);
const t = uiTexts.de;
const LOG = { path: "/home/u/.local/share/com.sorvane.app/error.log", exists: true, sizeBytes: 2048 };

afterEach(() => mockedInvoke.mockReset());

function backend(handlers: Parameters<typeof makeInvoke>[0] = {}) {
  const fn = makeInvoke({ get_error_log_info: () => LOG, open_error_log: () => null, clear_error_log: () => null, ...handlers });
  mockedInvoke.mockImplementation(fn as typeof invoke);
  return fn;
}

/** Renders the dialog with its settings held like the shell holds them. */
function renderDialog(initial: Partial<AppSettings> = {}) {
  const changes: AppSettings[] = [];
  const onClose = vi.fn();
  let setExternally!: (s: AppSettings) => void;
  function Host() {
    const [settings, setSettings] = useState<AppSettings>({ ...DEFAULT_SETTINGS, ...initial });
    setExternally = setSettings;
    return (
      <SettingsDialog
        settings={settings}
        onClose={onClose}
        onChange={(s) => {
          changes.push(s);
          setSettings(s);
        }}
      />
    );
  }
  render(<Host />);
  const last = () => changes[changes.length - 1];
  return { changes, last, onClose, setExternally: (s: AppSettings) => act(() => setExternally(s)) };
}

const byId = (id: string) => document.getElementById(id) as HTMLInputElement;

describe("SettingsDialog", () => {

  it("shows title, the fixed version text and every section", async () => {
    backend();
    renderDialog();
    expect(screen.getByRole("dialog", { name: "Einstellungen" })).toBeTruthy();
    expect(screen.getByText("Sorvane 0.4.20-alpha")).toBeTruthy();
    for (const id of ["settings-row-language", "settings-row-theme", "settings-row-listing-browser", "settings-row-scrape-favorites", "settings-row-scrape-note", "settings-row-update-check", "settings-cacher-name", "settings-home-coords", "settings-lab-finds", "settings-error-log-open"]) {
      expect(byId(id), id).toBeTruthy();
    }
    await waitFor(() => expect(byId("settings-error-log-info")).toBeTruthy());
  });

  it.each([
    ["settings-language-en", { language: "en" }],
    ["settings-theme-light", { theme: "light" }],
    ["settings-theme-system", { theme: "system" }],
    ["settings-listing-browser-system", { listingBrowser: "system" }],
    ["settings-scrape-favorites-off", { scrapeFavoritePoints: false }],
    ["settings-scrape-note-on", { scrapePersonalNote: true }],
    ["settings-update-check-off", { checkForUpdates: false }],
  ])("button %s saves %j at once", async (id, patch) => {
    backend();
    const { last } = renderDialog();
    await userEvent.click(byId(id));
    expect(last()).toEqual({ ...DEFAULT_SETTINGS, ...patch });
    expect(byId(id).className).toContain("active");
    expect(byId(id).getAttribute("aria-pressed")).toBe("true");
  });

  describe("cacher name", () => {
    it("saves the trimmed name on every keystroke and keeps the dismissed flag while a name remains", async () => {
      backend();
      const { changes, last } = renderDialog({ gcProfileSyncDismissedName: true });
      await userEvent.type(byId("settings-cacher-name"), "Max M ");
      expect(changes.map((c) => c.cacherName)).toEqual(["M", "Ma", "Max", "Max", "Max M", "Max M"]);
      expect(last().gcProfileSyncDismissedName).toBe(true);
      expect(byId("settings-cacher-name").value).toBe("Max M ");
    });

    it("stores null and resets the dismissed flag when emptied, by typing or by the clear button", async () => {
      backend();
      const typed = renderDialog({ cacherName: "Ab", gcProfileSyncDismissedName: true });
      await userEvent.clear(byId("settings-cacher-name"));
      expect(typed.last()).toMatchObject({ cacherName: null, gcProfileSyncDismissedName: false });
      expect(byId("settings-cacher-name-clear")).toBeNull();
    });

    it("offers the clear button only while a name is stored", async () => {
      backend();
      const { last } = renderDialog({ cacherName: "Ab", gcProfileSyncDismissedName: true });
      await userEvent.click(byId("settings-cacher-name-clear"));
      expect(last()).toMatchObject({ cacherName: null, gcProfileSyncDismissedName: false });
      expect(byId("settings-cacher-name").value).toBe("");
      expect(byId("settings-cacher-name-clear")).toBeNull();
    });

    it("refills the field when the stored name changes from outside", async () => {
      backend();
      const { setExternally } = renderDialog({ cacherName: "Alt" });
      setExternally({ ...DEFAULT_SETTINGS, cacherName: "Neu" });
      expect(byId("settings-cacher-name").value).toBe("Neu");
    });
  });

  describe("home coordinates", () => {
    it.each([
      ["50.1109, 8.6821", 50.1109, 8.6821, "N 50° 06.654  E 008° 40.926"],
      ["N 50° 06.654 E 008° 40.926", 50 + 6.654 / 60, 8 + 40.926 / 60, "N 50° 06.654  E 008° 40.926"],
    ])("applies %j with Enter and rewrites the field in DDM", async (text, lat, lon, ddm) => {
      backend();
      const { last } = renderDialog({ gcProfileSyncDismissedHome: true });
      await userEvent.type(byId("settings-home-coords"), `${text}{Enter}`);
      expect(last().homeLat).toBeCloseTo(lat, 8);
      expect(last().homeLon).toBeCloseTo(lon, 8);
      expect(last().gcProfileSyncDismissedHome).toBe(true);
      expect(byId("settings-home-coords").value).toBe(ddm);
    });

    it("previews a readable text and says 'not set' without a home", async () => {
      backend();
      renderDialog();
      expect(byId("settings-home-coords-line").textContent).toBe("Nicht festgelegt");
      await userEvent.type(byId("settings-home-coords"), "47.5 8.02");
      expect(byId("settings-home-coords-line").textContent).toBe("N 47° 30.000  E 008° 01.200 · 47.50000, 8.02000");
    });

    it("disables apply for unreadable text, shows the error on Enter and saves nothing", async () => {
      backend();
      const { changes } = renderDialog();
      await userEvent.type(byId("settings-home-coords"), "irgendwo{Enter}");
      expect((byId("settings-home-coords-apply") as unknown as HTMLButtonElement).disabled).toBe(true);
      expect(byId("settings-home-coords-line").textContent).toBe(t.settingsHomeCoordsInvalid);
      expect(changes).toEqual([]);
      await userEvent.type(byId("settings-home-coords"), "x");
      expect(byId("settings-home-coords-line").textContent).not.toBe(t.settingsHomeCoordsInvalid);
    });

    it("clears the home with the clear button or by applying a blank field", async () => {
      backend();
      const a = renderDialog({ homeLat: 50, homeLon: 8, gcProfileSyncDismissedHome: true });
      expect(byId("settings-home-coords").value).toBe("N 50° 00.000  E 008° 00.000");
      await userEvent.click(byId("settings-home-coords-clear"));
      expect(a.last()).toMatchObject({ homeLat: null, homeLon: null, gcProfileSyncDismissedHome: false });
      expect(byId("settings-home-coords-clear")).toBeNull();
    });

    it("applies a blank field as no home", async () => {
      backend();
      const { last } = renderDialog({ homeLat: 50, homeLon: 8, gcProfileSyncDismissedHome: true });
      await userEvent.clear(byId("settings-home-coords"));
      await userEvent.click(byId("settings-home-coords-apply"));
      expect(last()).toMatchObject({ homeLat: null, homeLon: null, gcProfileSyncDismissedHome: false });
    });
  });

  it.each([
    ["1.5k", 15],
    ["12345678", 999999],
    ["abc", 0],
    ["42", 42],
  ])("the Lab field turns %j into %i", (text, value) => {
    backend();
    const { last } = renderDialog();
    fireEvent.change(byId("settings-lab-finds"), { target: { value: text } });
    expect(last().labCacheFinds).toBe(value);
    expect(byId("settings-lab-finds").value).toBe(String(value));
  });

  describe("error log", () => {
    it.each([
      [{ ...LOG, sizeBytes: 512 }, `${LOG.path} (512 B)`, "Log öffnen", false],
      [{ ...LOG, sizeBytes: 2048 }, `${LOG.path} (2.0 KB)`, "Log öffnen", false],
      [{ ...LOG, exists: false, sizeBytes: 0 }, `Noch keine Fehler protokolliert · ${LOG.path}`, "Ordner öffnen", true],
    ])("shows %j as %j", async (info, line, openLabel, clearDisabled) => {
      backend({ get_error_log_info: () => info });
      renderDialog();
      await waitFor(() => expect(byId("settings-error-log-info").textContent).toBe(line));
      expect(byId("settings-error-log-info").title).toBe(LOG.path);
      expect(byId("settings-error-log-open").textContent).toBe(openLabel);
      expect((byId("settings-error-log-clear") as unknown as HTMLButtonElement).disabled).toBe(clearDisabled);
    });

    it("opens and empties the log and reads its information again", async () => {
      let exists = true;
      const fn = backend({
        get_error_log_info: () => ({ ...LOG, exists }),
        clear_error_log: () => {
          exists = false;
          return null;
        },
      });
      renderDialog();
      await waitFor(() => expect(byId("settings-error-log-info")).toBeTruthy());
      await userEvent.click(byId("settings-error-log-open"));
      expect(fn).toHaveBeenCalledWith("open_error_log");
      await userEvent.click(byId("settings-error-log-clear"));
      await waitFor(() => expect(byId("settings-error-log-info").textContent).toContain("Noch keine Fehler protokolliert"));
      expect(fn.mock.calls.map(([c]) => c)).toEqual(["get_error_log_info", "open_error_log", "clear_error_log", "get_error_log_info"]);
    });

    it("hides the information line when it cannot be read, and ignores failing commands", async () => {
      backend({
        get_error_log_info: () => {
          throw "Fehlerprotokoll konnte nicht gelesen werden";
        },
        open_error_log: () => {
          throw "kaputt";
        },
      });
      renderDialog();
      await waitFor(() => expect(mockedInvoke).toHaveBeenCalled());
      expect(byId("settings-error-log-info")).toBeNull();
      await userEvent.click(byId("settings-error-log-open"));
      expect(screen.getByRole("dialog")).toBeTruthy();
    });
  });

  describe("closing", () => {
    it.each([
      ["Escape", async () => userEvent.keyboard("{Escape}")],
      ["the header button", async () => userEvent.click(byId("settings-close"))],
      ["the footer button", async () => userEvent.click(byId("settings-close-footer"))],
      ["a press on the backdrop", async () => fireEvent.mouseDown(byId("settings-backdrop"))],
    ])("closes on %s", async (_name, action) => {
      backend();
      const { onClose } = renderDialog();
      await action();
      expect(onClose).toHaveBeenCalledTimes(1);
    });

    it("stays open on a press inside the card", async () => {
      backend();
      const { onClose } = renderDialog();
      fireEvent.mouseDown(byId("settings-dialog"));
      expect(onClose).not.toHaveBeenCalled();
    });
  });
});
