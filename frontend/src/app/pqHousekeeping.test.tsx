import { describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { AppShell } from "./AppShell";
import { host } from "../test/fakeHost";
import { cache, entry, startBackend, status } from "../test/fixtures";
import { uiTexts } from "../i18n/uiTexts";
import { DEFAULT_PQ_SETTINGS } from "../pq/pqSettings";

vi.mock("../host/adapter", async () => (await import("../test/fakeHost")).fakeAdapter);

const de = uiTexts.de;

async function openFromToolsMenu(start: (args?: Record<string, unknown>) => unknown) {
  const started: unknown[] = [];
  startBackend({
    get_db_status: () => status("Harz", [entry("Harz"), entry("Urlaub")]),
    get_caches: () => [cache("GC1", { lat: 50, lon: 8 })],
    get_table_columns: () => null,
    get_pq_housekeeping_settings: () => ({ ...DEFAULT_PQ_SETTINGS, nameInclude: " Harz " }),
    gc_browser_start_pq_import: (args) => (started.push(args), start(args)),
    gc_browser_sync: () => null,
  });
  render(<AppShell />);
  await waitFor(() => expect(document.querySelector('tr[data-gc-code="GC1"]')).not.toBeNull());
  fireEvent.click(screen.getByRole("button", { name: de.actionsButton }));
  await act(async () => {
    fireEvent.click(screen.getByRole("button", { name: de.toolsPqHousekeeping }));
  });
  expect(screen.getByRole("dialog", { name: de.pqModalTitle })).toBeTruthy();
  await act(async () => {
    fireEvent.click(screen.getByTestId("pq-start"));
  });
  return started;
}

describe("the pocket-query run from the tools menu", () => {
  it("closes the dialog, shows the browser view and starts the run with the dialog's settings", async () => {
    const started = await openFromToolsMenu(() => null);
    expect(screen.queryByTestId("pq-dialog")).toBeNull();
    expect(document.getElementById("tab-geocaching")!.classList.contains("active")).toBe(true);
    expect(started).toEqual([{ settings: { ...DEFAULT_PQ_SETTINGS, nameInclude: "Harz" } }]);
    expect(host.calls.indexOf("get_pq_housekeeping_settings")).toBeLessThan(host.calls.indexOf("gc_browser_start_pq_import"));
  });


  it("shows a refused start in the browser view's notice", async () => {
    await openFromToolsMenu(() => {
      throw "PQ-Einstellungen konnten nicht gespeichert werden: disk I/O error";
    });
    await waitFor(() => expect(screen.getByText("PQ-Einstellungen konnten nicht gespeichert werden: disk I/O error")).toBeTruthy());
    expect(document.getElementById("tab-geocaching")!.classList.contains("active")).toBe(true);
  });
});
