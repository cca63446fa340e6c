import { afterEach, describe, expect, it, vi } from "vitest";
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { getVersion, invoke } from "../host/adapter";
import { makeInvoke } from "../test/hostMock";
import { DEFAULT_SETTINGS } from "../settings/normalizeSettings";
import { AppShell } from "./AppShell";

vi.mock("../host/adapter", () => ({ invoke: vi.fn(), getVersion: vi.fn() }));
const mockedInvoke = vi.mocked(invoke);

afterEach(() => {
  mockedInvoke.mockReset();
  vi.mocked(getVersion).mockReset();
});

function backend(handlers: Parameters<typeof makeInvoke>[0]) {
  const fn = makeInvoke({
    get_app_settings: () => DEFAULT_SETTINGS,
    get_db_status: () => ({ activePath: null }),
    check_for_updates: () => {
      throw "Diese Funktion ist noch nicht verfügbar.";
    },
    get_error_log_info: () => ({ path: "/x/error.log", exists: false, sizeBytes: 0 }),
    log_frontend_error: () => null,
    ...handlers,
  });
  mockedInvoke.mockImplementation(fn as typeof invoke);
  vi.mocked(getVersion).mockResolvedValue("0.4.20-alpha");
  return fn;
}

describe("AppShell (placeholder)", () => {
  it("shows the version and the host's answers as they come", async () => {
    backend({ get_db_status: () => { throw "Keine aktive Datenbank geöffnet."; } });
    render(<AppShell />);
    await waitFor(() => expect(document.getElementById("placeholder-version")!.textContent).toBe("Sorvane 0.4.20-alpha"));
    await waitFor(() => expect(document.getElementById("placeholder-db-status")!.textContent).toBe("get_db_status: Keine aktive Datenbank geöffnet."));
    expect(document.getElementById("placeholder-settings")!.textContent).toContain('"language":"de"');
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("opens the settings dialog in the chosen language", async () => {
    backend({ get_app_settings: () => ({ ...DEFAULT_SETTINGS, language: "en" }) });
    render(<AppShell />);
    await waitFor(() => expect(document.documentElement.getAttribute("lang")).toBe("en"));
    await userEvent.click(screen.getByRole("button", { name: "Settings" }));
    expect(screen.getByRole("dialog", { name: "Settings" })).toBeTruthy();
  });

  it("shows a failed save as an error toast, reports it and shows the back end's settings again", async () => {
    const fn = backend({
      save_app_settings: () => {
        throw "Datenbank-Sperre fehlgeschlagen";
      },
    });
    render(<AppShell />);
    await userEvent.click(await screen.findByRole("button", { name: "Einstellungen" }));
    await userEvent.click(document.getElementById("settings-language-en")!);
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe("Datenbank-Sperre fehlgeschlagen"));
    expect(screen.getByRole("status").className).toContain("toast-error");
    expect(fn).toHaveBeenCalledWith("log_frontend_error", { source: "ui.toast", message: "Datenbank-Sperre fehlgeschlagen", details: null });
    await waitFor(() => expect(document.documentElement.getAttribute("lang")).toBe("de"));
    expect(document.getElementById("settings-language-de")!.className).toContain("active");
  });
});
