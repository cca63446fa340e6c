import { afterEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { deferred, emitHostEvent, host, resetHost } from "../test/fakeHost";
import { testCache } from "../domain/testCache";
import type { CacheRecord } from "../domain/cacheRecord";
import { ELEVATION_PROGRESS_EVENT, ElevationDialog } from "./ElevationDialog";
import type { DemStatus, ElevationFetchResult } from "../domain/elevationRecords";

vi.mock("../host/adapter", async () => (await import("../test/fakeHost")).fakeAdapter);


const CACHES: CacheRecord[] = [
  testCache({ gcCode: "GC1", lat: 48.5, lon: 11.5 }),
  testCache({ gcCode: "GC2", lat: 48.6, lon: 11.6, elevation: 500 }),
  testCache({ gcCode: "GC3", lat: 0, lon: 0 }),
];

function demStatus(patch: Partial<DemStatus> = {}): DemStatus {
  return {
    tilesDir: "/data/dem_tiles",
    cachedTileCount: 3,
    cachedSizeBytes: 2621440,
    neededTilesTotal: 1,
    neededTilesCached: 0,
    neededTilesMissing: 1,
    regions: [
      { id: "de", tileCount: 74, cachedCount: 74, estMb: 30 },
      { id: "benelux", tileCount: 24, cachedCount: 4, estMb: 10 },
    ],
    ...patch,
  };
}

const RESULT: ElevationFetchResult = {
  totalRequested: 3, queried: 1, updated: 1, skippedExisting: 1, skippedInvalid: 1,
  missingTiles: 0, downloadedTiles: 1, failed: 0, cancelled: false,
};

interface Setup {
  selected?: string[];
  handlers?: Record<string, (args?: Record<string, unknown>) => unknown>;
}

function setup({ selected = [], handlers = {} }: Setup = {}) {
  resetHost({ get_dem_status: () => demStatus(), cancel_elevation_fetch: () => null, ...handlers });
  const onClose = vi.fn();
  const onCompleted = vi.fn(async () => undefined);
  const props = { allCaches: CACHES, filteredCaches: CACHES.slice(0, 2), selectedGcCodes: selected, onClose, onCompleted };
  const view = render(<ElevationDialog {...props} />);
  return { ...view, onClose, onCompleted, props };
}

const button = (name: string | RegExp) => screen.getByRole("button", { name });
const calls = (cmd: string) => host.calls.filter((c) => c === cmd).length;

afterEach(() => resetHost({}));

describe("scope and counts", () => {
  it.each([
    [[], "filtered", null],
    [["gc1", "GC404"], "selected", "Ausgewählte (2)"],
  ])("ticked %j starts at %s", async (selected, scope, selectedLabel) => {
    setup({ selected });
    await waitFor(() => expect(screen.getByTestId("dem-cache-stats").textContent).toBe("3 Kacheln (2.5 MB)"));
    if (selectedLabel) expect(button(selectedLabel).className).toContain("btn-primary");
    else expect(screen.queryByRole("button", { name: /Ausgewählte/ })).toBeNull();
    const active = scope === "filtered" ? "Aktueller Filter (2)" : "Ausgewählte (2)";
    expect(button(active).className).toContain("btn-primary");
  });

  it("counts the scope and asks the status for its needed tiles", async () => {
    setup();
    fireEvent.click(button("Gesamte Datenbank (3)"));
    expect(screen.getByText("Vorhanden: 1 · Fehlend: 1 · Ungültige Koord.: 1")).toBeTruthy();
    expect(screen.getByText("Nur fehlende Höhen berechnen (1)")).toBeTruthy();
    expect(screen.getByText("Alle vorhandenen Höhen neu berechnen (2)")).toBeTruthy();
    fireEvent.click(screen.getByText("Alle vorhandenen Höhen neu berechnen (2)"));
    expect(button("Höhen berechnen (2)")).toBeTruthy();
    await waitFor(() => expect(screen.getByTestId("dem-needed-tiles").textContent).toBe(
      "Benötigte Kacheln: 1 (0 lokal vorhanden, 1 fehlen noch).",
    ));
  });

  it.each([
    [true, 0, false],
    [false, 0, true],
    [false, 1, false],
  ])("auto download %s with %s needed tiles cached: start disabled %s", async (auto, cached, disabled) => {
    setup({ handlers: { get_dem_status: () => demStatus({ neededTilesCached: cached, neededTilesMissing: 1 - cached }) } });
    await waitFor(() => expect(screen.getByTestId("dem-needed-tiles")).toBeTruthy());
    if (!auto) fireEvent.click(screen.getByRole("checkbox"));
    expect((button("Höhen berechnen (1)") as HTMLButtonElement).disabled).toBe(disabled);
  });

  it("shows regions ready or with their download button", async () => {
    setup();
    await waitFor(() => expect(screen.getByTestId("dem-region-de")).toBeTruthy());
    expect(screen.getByTestId("dem-region-de").textContent).toContain("Bereit");
    expect(screen.getByTestId("dem-region-de").querySelector("button")).toBeNull();
    expect(screen.getByTestId("dem-region-benelux").textContent).toContain("4/24 · ~10 MB");
  });
});

describe("a run", () => {
  it("sends every code in scope, shows the result and reports an update", async () => {
    const run = deferred<ElevationFetchResult>();
    const { onCompleted } = setup({ handlers: { fetch_elevations: () => run.promise } });
    fireEvent.click(button("Gesamte Datenbank (3)"));
    const start = button("Höhen berechnen (1)");
    fireEvent.click(start);
    fireEvent.click(start);
    expect(calls("fetch_elevations")).toBe(1);
    expect(vi.mocked((await import("../host/adapter")).invoke)).toHaveBeenCalledWith("fetch_elevations", {
      request: { gcCodes: ["GC1", "GC2", "GC3"], overwrite: false, autoDownloadTiles: true },
    });
    expect(screen.getByText("Berechne Höhen offline...")).toBeTruthy();
    expect(screen.getByText("0 / 1 (0%)")).toBeTruthy();
    act(() => emitHostEvent(ELEVATION_PROGRESS_EVENT, { stage: "downloading", tileName: "N48E011", processed: 0, total: 1, updated: 0, failed: 0 }));
    expect(screen.getByText("Lade Kachel N48E011...")).toBeTruthy();
    await act(async () => run.resolve(RESULT));
    expect(screen.getByTestId("elevation-run-result").textContent).toBe(
      "Höhenberechnung abgeschlossenAktualisiert: 1 · Kacheln geladen: 1 · Übersprungen: 1",
    );
    expect(onCompleted).toHaveBeenCalledWith(RESULT);
    expect(screen.getAllByRole("button", { name: "Schließen" })).toHaveLength(2);  // ✕ and the footer
  });

  it.each([
    [{ ...RESULT, updated: 0 }, false],
    [{ ...RESULT, updated: 0, cancelled: true }, false],
  ])("a result without updates is not reported %#", async (result, reported) => {
    const { onCompleted } = setup({ handlers: { fetch_elevations: () => result } });
    fireEvent.click(button("Höhen berechnen (1)"));
    await waitFor(() => expect(screen.getByTestId("elevation-run-result")).toBeTruthy());
    expect(onCompleted.mock.calls.length > 0).toBe(reported);
    if (result.cancelled) expect(screen.getByText("Vorgang abgebrochen (Zwischenstand gespeichert)")).toBeTruthy();
  });

  it("shows a failure in the error box and returns to idle", async () => {
    setup({ handlers: { fetch_elevations: () => { throw "Keine aktive Datenbank geöffnet."; } } });
    fireEvent.click(button("Höhen berechnen (1)"));
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Keine aktive Datenbank geöffnet."));
    expect(screen.queryByTestId("elevation-run-result")).toBeNull();
    expect((button("Höhen berechnen (1)") as HTMLButtonElement).disabled).toBe(false);
  });

  it("is locked while busy and cancels once", async () => {
    const run = deferred<ElevationFetchResult>();
    const { onClose, container } = setup({ handlers: { fetch_elevations: () => run.promise } });
    fireEvent.click(button("Höhen berechnen (1)"));
    fireEvent.click(button("Schließen"));  // the ✕
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.mouseDown(container.querySelector(".modal-backdrop")!);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(button("Abbrechen"));
    fireEvent.click(button("Breche ab..."));
    expect(calls("cancel_elevation_fetch")).toBe(1);
    expect((button("Breche ab...") as HTMLButtonElement).disabled).toBe(true);
    await act(async () => run.resolve({ ...RESULT, cancelled: true }));
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe("regions and clearing", () => {
  it.each([
    [{ regionId: "benelux", totalTiles: 24, alreadyCached: 4, downloaded: 5, failed: 5, cancelled: false },
      "Benelux: 5 Kacheln neu geladen, 4 bereits vorhanden, 5 fehlgeschlagen, 10 nicht verfügbar."],
    [{ regionId: "benelux", totalTiles: 24, alreadyCached: 4, downloaded: 1, failed: 0, cancelled: true },
      "Benelux: Download abgebrochen (1 geladen, 4 bereits vorhanden)."],
  ])("a region download ends with its message %#", async (answer, text) => {
    setup({ handlers: { download_dem_region: () => answer } });
    await waitFor(() => expect(screen.getByTestId("dem-region-benelux")).toBeTruthy());
    fireEvent.click(screen.getByTestId("dem-region-benelux").querySelector("button")!);
    await waitFor(() => expect(screen.getByTestId("dem-region-message").textContent).toBe(text));
    expect(calls("get_dem_status")).toBe(2);
  });

  it("a failed region download shows its text and no message", async () => {
    setup({ handlers: { download_dem_region: () => { throw "Kachel N50E003 konnte nicht geladen werden (HTTP 500)"; } } });
    await waitFor(() => expect(screen.getByTestId("dem-region-benelux")).toBeTruthy());
    fireEvent.click(screen.getByTestId("dem-region-benelux").querySelector("button")!);
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Kachel N50E003 konnte nicht geladen werden (HTTP 500)"));
    expect(screen.queryByTestId("dem-region-message")).toBeNull();
  });

  it.each([
    [false, 0],
    [true, 1],
  ])("clearing confirmed %s clears %s times", async (confirmed, cleared) => {
    setup({ handlers: { clear_dem_tiles: () => 3 } });
    host.dialogAnswers.push(confirmed);
    await waitFor(() => expect(button("Lokale Kacheln löschen")).toBeTruthy());
    fireEvent.click(button("Lokale Kacheln löschen"));
    await waitFor(() => expect(calls("get_dem_status")).toBe(1 + cleared));
    await act(async () => undefined);
    expect(calls("clear_dem_tiles")).toBe(cleared);
  });
});

describe("progress listener", () => {
  it("is removed at close and a late event is dropped", async () => {
    const { rerender } = setup();
    await waitFor(() => expect(host.listeners.get(ELEVATION_PROGRESS_EVENT)?.size).toBe(1));
    rerender(<></>);
    await act(async () => undefined);
    expect(host.listeners.get(ELEVATION_PROGRESS_EVENT)?.size ?? 0).toBe(0);
    act(() => emitHostEvent(ELEVATION_PROGRESS_EVENT, { stage: "calculating", tileName: null, processed: 1, total: 1, updated: 0, failed: 0 }));
    expect(screen.queryByText("1 / 1 (100%)")).toBeNull();
  });
});
