import { afterEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { deferred, emitHostEvent, fakeAdapter, host, resetHost } from "../test/fakeHost";
import { uiTexts } from "../i18n/uiTexts";
import type { UpdateCheckResult } from "../domain/updateCheck";
import { updateProgressLabel, type UpdateProgress } from "./updateProgress";
import { UPDATE_PROGRESS_EVENT, UpdateDialog } from "./UpdateDialog";

vi.mock("../host/adapter", async () => (await import("../test/fakeHost")).fakeAdapter);

const t = uiTexts.de;
const INFO: UpdateCheckResult = {
  currentVersion: "0.4.20-alpha",
  latestVersion: "99.0.0",
  updateAvailable: true,
  downloadUrl: "https://updates.example.org/SRVN/SRVN_Setup.exe",
  canAutoInstall: true,
};

function setup(info: Partial<UpdateCheckResult> = {}, handlers: Record<string, (a?: Record<string, unknown>) => unknown> = {}) {
  resetHost(handlers);
  const onClose = vi.fn();
  const view = render(<UpdateDialog updateInfo={{ ...INFO, ...info }} onClose={onClose} />);
  return { ...view, onClose };
}

const button = (name: string) => screen.getByRole("button", { name });
const footerClose = () => screen.getAllByRole("button", { name: "Schließen" })[1];

afterEach(() => resetHost({}));

describe("the two branches", () => {
  it("with a launcher: versions and the install button, no download row", () => {
    setup();
    expect(document.getElementById("update-modal-title")?.textContent).toBe("Neue Version verfügbar");
    expect(screen.getByText("0.4.20-alpha")).toBeTruthy();
    expect(screen.getByText("99.0.0").className).toContain("update-version-new");
    expect(button("Update jetzt installieren")).toBeTruthy();
    expect(screen.queryByText("Download")).toBeNull();
    expect(screen.queryByRole("button", { name: /Zur Homepage/ })).toBeNull();
  });

  it.each([
    ["the installer's address", INFO.downloadUrl, INFO.downloadUrl],
    ["no address: the website constant (none)", "", ""],
  ])("without a launcher the link opens %s", async (_label, downloadUrl, opened) => {
    setup({ canAutoInstall: false, downloadUrl });
    expect(screen.getByText("Download")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Update jetzt installieren" })).toBeNull();
    fireEvent.click(button("Zur Homepage"));
    await waitFor(() => expect(fakeAdapter.openUrl).toHaveBeenLastCalledWith(opened));
  });

  it("an opener failure shows its text", async () => {
    setup({ canAutoInstall: false }, { "opener|open_url": () => { throw "Kein Browser gefunden"; } });
    fireEvent.click(button("Zur Homepage"));
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Kein Browser gefunden"));
  });
});

describe("installing", () => {
  it("one download for a double click, locked while busy, progress from the events", async () => {
    const run = deferred<null>();
    const { onClose, container } = setup({}, { download_and_install_update: () => run.promise });
    const install = button("Update jetzt installieren");
    fireEvent.click(install);
    fireEvent.click(install);
    expect(host.calls.filter((c) => c === "download_and_install_update")).toHaveLength(1);
    expect(screen.getByText("Lade Update herunter...")).toBeTruthy();
    expect(container.querySelector(".update-progress-fill.indeterminate")).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.mouseDown(container.querySelector(".modal-backdrop")!);
    fireEvent.click(footerClose());
    expect(onClose).not.toHaveBeenCalled();
    await waitFor(() => expect(host.listeners.get(UPDATE_PROGRESS_EVENT)?.size).toBe(1));
    act(() => emitHostEvent(UPDATE_PROGRESS_EVENT, { stage: "downloading", downloaded: 2621440, total: 10485760, percent: 25 }));
    expect(screen.getByText("Lade Update herunter... 25% (2.5 MB / 10.0 MB)")).toBeTruthy();
    expect((container.querySelector(".update-progress-fill") as HTMLElement).style.width).toBe("25%");
  });

  it("a failure shows its text, hides the progress and enables the button again", async () => {
    setup({}, { download_and_install_update: () => { throw "Update-Server antwortete mit Fehler: HTTP 404"; } });
    fireEvent.click(button("Update jetzt installieren"));
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Update-Server antwortete mit Fehler: HTTP 404"));
    expect(document.querySelector(".update-progress-box")).toBeNull();
    expect((button("Update jetzt installieren") as HTMLButtonElement).disabled).toBe(false);
  });

  it("closes by Escape, backdrop and both buttons when idle", () => {
    const { onClose, container } = setup();
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.mouseDown(container.querySelector(".modal-backdrop")!);
    fireEvent.mouseDown(container.querySelector(".modal-card")!);
    fireEvent.click(footerClose());
    fireEvent.click(screen.getAllByRole("button", { name: "Schließen" })[0]);
    expect(onClose).toHaveBeenCalledTimes(4);
  });

  it("closing resets, removes the listener and drops late events", async () => {
    const run = deferred<null>();
    const { rerender } = setup({}, { download_and_install_update: () => run.promise });
    fireEvent.click(button("Update jetzt installieren"));
    await waitFor(() => expect(host.listeners.get(UPDATE_PROGRESS_EVENT)?.size).toBe(1));
    rerender(<></>);
    await act(async () => undefined);
    expect(host.listeners.get(UPDATE_PROGRESS_EVENT)?.size ?? 0).toBe(0);
    act(() => emitHostEvent(UPDATE_PROGRESS_EVENT, { stage: "launching", downloaded: 1, total: 1, percent: 100 }));
    rerender(<UpdateDialog updateInfo={INFO} onClose={() => undefined} />);
    expect(document.querySelector(".update-progress-box")).toBeNull();
    expect((button("Update jetzt installieren") as HTMLButtonElement).disabled).toBe(false);
  });
});

describe("progress line", () => {
  const p = (patch: Partial<UpdateProgress>): UpdateProgress => ({ stage: "downloading", downloaded: 0, total: null, percent: null, ...patch });
  it.each([
    [p({ stage: "launching", downloaded: 5, total: 5, percent: 100 }), "Starte Setup und schließe App..."],
    [p({ downloaded: 2621440, total: 10485760, percent: 25 }), "Lade Update herunter... 25% (2.5 MB / 10.0 MB)"],
    [p({ downloaded: 2621440, total: 0, percent: null }), "Lade Update herunter... (2.5 MB)"],
    [p({ downloaded: 0, total: 0 }), "Lade Update herunter..."],
    [p({ downloaded: 1048576, total: 2097152, percent: null }), "Lade Update herunter... 0% (1.0 MB / 2.0 MB)"],
  ])("%#", (progress, text) => {
    expect(updateProgressLabel(progress, t)).toBe(text);
  });
});
