import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { MapView, type MapViewProps } from "./MapView";
import { CacheDots } from "./cacheDots";
import { uiTexts } from "../i18n/uiTexts";
import { testCache } from "../domain/testCache";
import { host, resetHost } from "../test/fakeHost";
import { cachesOnCanvas, installLeafletEnvironment, lastMap, proximityCircles } from "./testing/leafletJsdom";
import type { MapViewState } from "./types";
import type { CacheRecord } from "../domain/cacheRecord";

vi.mock("../host/adapter", async () => (await import("../test/fakeHost")).fakeAdapter);

const PATH = "/data/Harz.db";
const dbStatus = (activePath: string | null = PATH) => ({
  databasesDir: "/data",
  activePath,
  activeName: "Harz",
  cacheCount: 0,
  waypointCount: 0,
  logCount: 0,
  recentDatabases: [],
});

function props(caches: CacheRecord[], extra: Partial<MapViewProps> = {}): MapViewProps {
  const noop = () => undefined;
  return {
    dbStatus: dbStatus(),
    caches,
    totalCacheCount: caches.length,
    isFiltered: false,
    activeFilterCount: 0,
    selectedCode: null,
    focusCode: null,
    homeCoords: null,
    refPoint: null,
    radiusOverlay: null,
    mapArea: null,
    persistedStateRef: { current: null },
    lang: "de",
    t: uiTexts.de,
    onSelectCode: noop,
    onClearFocus: noop,
    onShowInTable: noop,
    onEditCache: noop,
    onOpenListing: noop,
    onOpenFilter: noop,
    onSetMapArea: noop,
    onResetFilters: noop,
    onCreateDb: noop,
    onOpenDb: noop,
    onImportGpx: noop,
    ...extra,
  };
}

const held = (patch: Partial<MapViewState>): { current: MapViewState } => ({
  current: { dbPath: PATH, center: [50, 8], zoom: 15, baseLayer: "osm", clusteringEnabled: false, showProximity: false, ...patch },
});

const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));

beforeEach(() => {
  installLeafletEnvironment();
  resetHost({});
});
afterEach(() => vi.restoreAllMocks());

describe("MapView on a real Leaflet map", () => {
  it("draws only located caches and still counts all of them", async () => {
    const caches = [
      testCache({ gcCode: "GC1", lat: 50, lon: 8 }),
      testCache({ gcCode: "GC2", lat: 50.01, lon: 8.01 }),
      testCache({ gcCode: "GC3", lat: 0, lon: 0 }),
      testCache({ gcCode: "GC4", lat: Number.NaN, lon: 8 }),
    ];
    render(<MapView {...props(caches)} />);
    await settle();
    expect(cachesOnCanvas(lastMap())).toHaveLength(2);
    expect(screen.getByText("4 Caches auf der Karte")).toBeTruthy();
  });

  it("clusters up to zoom 14 and draws markers with stack badges from 15", async () => {
    const near = Array.from({ length: 20 }, (_, i) => testCache({ gcCode: `GC${i + 10}`, lat: 50 + i * 0.00001, lon: 8 }));
    const stacked = [testCache({ gcCode: "GCA", lat: 50.01, lon: 8.01 }), testCache({ gcCode: "GCB", lat: 50.01, lon: 8.01 })];
    render(<MapView {...props([...near, ...stacked], { persistedStateRef: held({ zoom: 14, clusteringEnabled: true }) })} />);
    await settle();
    expect(document.querySelectorAll(".gc-cluster-bubble").length).toBeGreaterThan(0);
    expect(document.querySelector(".gc-stack-badge")).toBeNull();
    await act(async () => void lastMap().setZoom(15, { animate: false }));
    await settle();
    expect(document.querySelector(".gc-cluster-bubble")).toBeNull();
    expect(cachesOnCanvas(lastMap())).toHaveLength(22);
    expect([...document.querySelectorAll(".gc-stack-badge")].map((b) => b.textContent)).toContain("2");
  });

  it("starts a zoom step's circles early, but not where the step swaps them for clusters' single caches", async () => {
    const ahead = vi.spyOn(CacheDots.prototype, "layAhead");
    const caches = Array.from({ length: 30 }, (_, i) => testCache({ gcCode: `GC${i + 10}`, lat: 50 + i * 0.0001, lon: 8 + (i % 5) * 0.0002 }));
    const clustered = held({ zoom: 13, clusteringEnabled: true });
    render(<MapView {...props(caches, { persistedStateRef: clustered })} />);
    await settle();
    const zoomTo = async (zoom: number) => {
      ahead.mockClear();
      await act(async () => void lastMap().setZoom(zoom, { animate: false }));
      await settle();
      return ahead.mock.calls.length;
    };
    // Clusters before and after; clusters before, none after; then no clusters on either side.
    expect(await zoomTo(12)).toBe(0);
    expect(await zoomTo(16)).toBe(0);
    expect(await zoomTo(17)).toBe(1);
  });

  it("stamps only the circles on the canvas, after pans and zooms too", async () => {
    const caches = [testCache({ gcCode: "GC1", lat: 50, lon: 8 }), testCache({ gcCode: "GC2", lat: 50, lon: 9 })];
    render(<MapView {...props(caches, { persistedStateRef: held({ center: [50, 8], zoom: 15 }) })} />);
    await settle();
    const drawnLons = () => cachesOnCanvas(lastMap()).map((c) => c.lon);
    expect(drawnLons()).toEqual([8]);
    await act(async () => void lastMap().panTo([50, 9], { animate: false }));
    await settle();
    expect(drawnLons()).toEqual([9]);
    // Out to a view holding both, then in again next to the first.
    await act(async () => void lastMap().setView([50, 8.5], 8, { animate: false }));
    await settle();
    expect(drawnLons().sort()).toEqual([8, 9]);
    await act(async () => void lastMap().setView([50, 8], 15, { animate: false }));
    await settle();
    expect(drawnLons()).toEqual([8]);
  });

  it("gives 161-m circles to physical caches and stages only", async () => {
    host.handlers.get_waypoints = () => [
      { code: "PK1", name: "Parken", prefix: "PK", waypointType: "Parking Area", lat: 50.001, lon: 8.001 },
      { code: "ST1", name: "Stage", prefix: "S1", waypointType: "Physical Stage", lat: 50.002, lon: 8.002 },
    ];
    const caches = [
      testCache({ gcCode: "GC1", lat: 50, lon: 8, waypointCount: 2 }),
      testCache({ gcCode: "GC2", lat: 50.003, lon: 8, archived: true }),
      testCache({ gcCode: "GC3", lat: 50.004, lon: 8, cacheType: "Virtual Cache" }),
    ];
    render(<MapView {...props(caches, { selectedCode: "GC1", persistedStateRef: held({ showProximity: true }) })} />);
    await settle();
    await settle();
    expect(host.calls).toContain("get_waypoints");
    expect(proximityCircles(lastMap()).map((c) => c.getLatLng().lat).sort()).toEqual([50, 50.002]);
  });

  it("starts from the held view without refitting, and fits a new collection once", async () => {
    const caches = [testCache({ gcCode: "GC1", lat: 52, lon: 13 }), testCache({ gcCode: "GC2", lat: 52.1, lon: 13.1 })];
    const ref = held({ center: [48, 9], zoom: 11 });
    const { rerender } = render(<MapView {...props(caches, { persistedStateRef: ref })} />);
    await settle();
    expect(lastMap().getZoom()).toBe(11);
    expect(lastMap().getCenter().lat).toBeCloseTo(48, 6);
    rerender(<MapView {...props(caches, { persistedStateRef: ref, dbStatus: dbStatus("/data/Other.db") })} />);
    await settle();
    const c = lastMap().getCenter();
    expect(c.lat).toBeCloseTo(52.05, 1);
    expect(c.lng).toBeCloseTo(13.05, 1);
  });

  it("keeps Leaflet's own classes on the container while the tools put on and take off their crosshair", async () => {
    render(<MapView {...props([testCache({ gcCode: "GC1", lat: 50, lon: 8 })])} />);
    await settle();
    const container = screen.getByTestId("map-container");
    const classesNow = () => [...container.classList].filter((c) => c.startsWith("leaflet-")).sort();
    const leafletClasses = classesNow();
    expect(leafletClasses).toContain("leaflet-container");
    const tools: Array<[string, () => void]> = [
      ["measuring ended by Escape", () => fireEvent.keyDown(window, { key: "Escape" })],
      ["measuring closed by its button", () => fireEvent.click(screen.getByText(uiTexts.de.mapMeasureClose))],
      ["a rectangle cancelled", () => fireEvent.click(screen.getByText(uiTexts.de.cancel))],
    ];
    for (const [tool, end] of tools) {
      if (tool.startsWith("measuring")) fireEvent.click(screen.getByTestId("map-measure-btn"));
      else {
        fireEvent.click(screen.getByTestId("map-area-menu-btn"));
        fireEvent.click(screen.getByTestId("map-draw-rect"));
      }
      await settle();
      expect(container.classList.contains("is-crosshair"), tool).toBe(true);
      // Leaflet itself drops its dragging classes while a rectangle is drawn.
      expect(classesNow(), tool).toContain("leaflet-container");
      end();
      await settle();
      expect(container.classList.contains("is-crosshair"), tool).toBe(false);
      expect(classesNow(), tool).toEqual(leafletClasses);
    }
  });

  it("tells over the map when its tiles fail, in the interface's language, until tiles load again", async () => {
    const { rerender } = render(<MapView {...props([testCache({ gcCode: "GC1", lat: 50, lon: 8 })])} />);
    await settle();
    const tiles = [...document.querySelectorAll<HTMLImageElement>("img.leaflet-tile")];
    expect(tiles.length).toBeGreaterThan(2);
    expect(screen.queryByTestId("map-tile-notice")).toBeNull();
    await act(async () => void tiles[0].dispatchEvent(new Event("error")));
    expect(screen.getByRole("status").textContent).toBe("Kartenkacheln konnten nicht geladen werden.");
    rerender(<MapView {...props([testCache({ gcCode: "GC1", lat: 50, lon: 8 })], { lang: "en", t: uiTexts.en })} />);
    const notice = screen.getByTestId("map-tile-notice");
    expect(notice.textContent).toBe("Map tiles could not be loaded.");
    await act(async () => void tiles[1].dispatchEvent(new Event("load")));
    expect(screen.queryByTestId("map-tile-notice")).toBeNull();
    await act(async () => void tiles[2].dispatchEvent(new Event("error")));
    expect(screen.getByTestId("map-tile-notice")).toBeTruthy();
  });

  it("shows the three empty states", async () => {
    const { rerender } = render(<MapView {...props([], { dbStatus: dbStatus(null) })} />);
    expect(screen.getByTestId("map-no-db")).toBeTruthy();
    rerender(<MapView {...props([])} />);
    expect(screen.getByText("Datenbank „Harz“ ist leer")).toBeTruthy();
    rerender(<MapView {...props([], { totalCacheCount: 5, isFiltered: true })} />);
    expect(screen.getByText(uiTexts.de.mapNoVisibleCaches)).toBeTruthy();
    await settle();
  });
});
