import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, renderHook, waitFor } from "@testing-library/react";
import { invoke } from "../host/adapter";
import { makeInvoke } from "../test/hostMock";
import { stubColorScheme } from "../test/matchMedia";
import { SETTINGS_STORAGE_KEY, type AppSettings } from "../domain/appSettings";
import { DEFAULT_SETTINGS } from "./normalizeSettings";
import { useSettings } from "./useSettings";

vi.mock("../host/adapter", () => ({ invoke: vi.fn() }));
const mockedInvoke = vi.mocked(invoke);

const UPDATE = {
  currentVersion: "0.4.20-alpha",
  latestVersion: "0.5.0",
  updateAvailable: true,
  downloadUrl: "https://example.org/setup.exe",
  canAutoInstall: true,
};

function useBackend(handlers: Parameters<typeof makeInvoke>[0]) {
  const fn = makeInvoke(handlers);
  mockedInvoke.mockImplementation(fn as typeof invoke);
  return fn;
}

function stored(): AppSettings {
  return JSON.parse(window.localStorage.getItem(SETTINGS_STORAGE_KEY)!);
}

const calls = (fn: ReturnType<typeof makeInvoke>) => fn.mock.calls.map(([cmd]) => cmd);

beforeEach(() => {
  stubColorScheme(false);
});
afterEach(() => {
  vi.unstubAllGlobals();
  mockedInvoke.mockReset();
});

describe("useSettings at start", () => {
  it("shows the stored copy first, then takes the back end's normalised settings and checks for updates", async () => {
    window.localStorage.setItem(SETTINGS_STORAGE_KEY, JSON.stringify({ ...DEFAULT_SETTINGS, language: "en" }));
    const backend = useBackend({
      get_app_settings: () => ({ ...DEFAULT_SETTINGS, theme: "light", cacherName: "  Max " }),
      check_for_updates: () => UPDATE,
    });
    const { result } = renderHook(() => useSettings());
    expect(result.current.settings.language).toBe("en");
    await waitFor(() => expect(result.current.updateInfo).toEqual(UPDATE));
    expect(result.current.settings).toEqual({ ...DEFAULT_SETTINGS, theme: "light", cacherName: "Max" });
    expect(stored()).toEqual(result.current.settings);
    expect(calls(backend)).toEqual(["get_app_settings", "check_for_updates"]);
    expect(document.documentElement.getAttribute("data-theme")).toBe("light");
    expect(document.documentElement.getAttribute("lang")).toBe("de");
  });

  it.each([
    ["the back end turns the check off", { get_app_settings: () => ({ ...DEFAULT_SETTINGS, checkForUpdates: false }) }, null],
    [
      "the back end fails and the stored copy turns the check off",
      { get_app_settings: () => { throw "Datenbank-Sperre fehlgeschlagen"; } },
      { checkForUpdates: false },
    ],
  ])("asks no update check when %s", async (_name, handlers, storedCopy) => {
    if (storedCopy) window.localStorage.setItem(SETTINGS_STORAGE_KEY, JSON.stringify({ ...DEFAULT_SETTINGS, ...storedCopy }));
    const backend = useBackend({ ...handlers, check_for_updates: () => UPDATE });
    renderHook(() => useSettings());
    await waitFor(() => expect(backend).toHaveBeenCalledWith("get_app_settings"));
    await new Promise((r) => setTimeout(r, 10));
    expect(calls(backend)).not.toContain("check_for_updates");
  });

  it("keeps the stored copy when the back end fails and still checks with its default", async () => {
    window.localStorage.setItem(SETTINGS_STORAGE_KEY, JSON.stringify({ ...DEFAULT_SETTINGS, language: "en" }));
    const backend = useBackend({
      get_app_settings: () => {
        throw "Datenbank-Sperre fehlgeschlagen";
      },
      check_for_updates: () => ({ ...UPDATE, updateAvailable: false }),
    });
    const { result } = renderHook(() => useSettings());
    await waitFor(() => expect(calls(backend)).toContain("check_for_updates"));
    expect(result.current.settings.language).toBe("en");
    expect(result.current.updateInfo).toBeNull();
  });

  it("shows nothing when the update check fails", async () => {
    const backend = useBackend({
      get_app_settings: () => DEFAULT_SETTINGS,
      check_for_updates: () => {
        throw "Diese Funktion ist noch nicht verfügbar.";
      },
    });
    const onSaveError = vi.fn();
    const { result } = renderHook(() => useSettings({ onSaveError }));
    await waitFor(() => expect(calls(backend)).toContain("check_for_updates"));
    await new Promise((r) => setTimeout(r, 10));
    expect(result.current.updateInfo).toBeNull();
    expect(onSaveError).not.toHaveBeenCalled();
  });

  it("ignores answers that arrive after the hook is gone", async () => {
    let answer!: (v: unknown) => void;
    mockedInvoke.mockImplementation(() => new Promise((r) => (answer = r)));
    const { result, unmount } = renderHook(() => useSettings());
    unmount();
    answer({ ...DEFAULT_SETTINGS, language: "en" });
    await new Promise((r) => setTimeout(r, 10));
    expect(result.current.settings.language).toBe("de");
    expect(window.localStorage.getItem(SETTINGS_STORAGE_KEY)).toBeNull();
  });
});

describe("handleSettingsChange", () => {
  it("takes the settings as given, mirrors them locally and saves them in the back end", async () => {
    const backend = useBackend({ get_app_settings: () => DEFAULT_SETTINGS, check_for_updates: () => UPDATE, save_app_settings: (a) => a!.settings });
    const { result } = renderHook(() => useSettings());
    await waitFor(() => expect(calls(backend)).toContain("check_for_updates"));
    const next = { ...DEFAULT_SETTINGS, theme: "system" as const, language: "en" as const };
    act(() => result.current.handleSettingsChange(next));
    expect(result.current.settings).toEqual(next);
    expect(stored()).toEqual(next);
    expect(backend).toHaveBeenLastCalledWith("save_app_settings", { settings: next });
    expect(document.documentElement.getAttribute("lang")).toBe("en");
  });

  it("reports a failed save and falls back to what the back end holds", async () => {
    const held = { ...DEFAULT_SETTINGS, cacherName: "Held" };
    const backend = useBackend({
      get_app_settings: () => held,
      check_for_updates: () => ({ ...UPDATE, updateAvailable: false }),
      save_app_settings: () => {
        throw "Datenbank-Sperre fehlgeschlagen";
      },
    });
    const onSaveError = vi.fn();
    const { result } = renderHook(() => useSettings({ onSaveError }));
    await waitFor(() => expect(result.current.settings).toEqual(held));
    act(() => result.current.handleSettingsChange({ ...held, cacherName: "Neu" }));
    expect(result.current.settings.cacherName).toBe("Neu");
    await waitFor(() => expect(onSaveError).toHaveBeenCalledWith("Datenbank-Sperre fehlgeschlagen"));
    await waitFor(() => expect(result.current.settings.cacherName).toBe("Held"));
    expect(stored().cacherName).toBe("Held");
    expect(calls(backend).filter((c) => c === "get_app_settings")).toHaveLength(2);
  });

  it("does not undo a newer change with the re-read of an older failed save", async () => {
    let failFirst = true;
    let releaseReread!: () => void;
    let rereads = 0;
    useBackend({
      get_app_settings: () => {
        rereads += 1;
        if (rereads === 1) return DEFAULT_SETTINGS;
        return new Promise((r) => (releaseReread = () => r(DEFAULT_SETTINGS)));
      },
      check_for_updates: () => ({ ...UPDATE, updateAvailable: false }),
      save_app_settings: (a) => {
        if (failFirst) {
          failFirst = false;
          throw "kaputt";
        }
        return a!.settings;
      },
    });
    const { result } = renderHook(() => useSettings({ onSaveError: () => undefined }));
    await waitFor(() => expect(rereads).toBe(1));
    act(() => result.current.handleSettingsChange({ ...DEFAULT_SETTINGS, labCacheFinds: 1 }));
    await waitFor(() => expect(rereads).toBe(2));
    act(() => result.current.handleSettingsChange({ ...DEFAULT_SETTINGS, labCacheFinds: 2 }));
    await act(async () => releaseReread());
    expect(result.current.settings.labCacheFinds).toBe(2);
  });
});
