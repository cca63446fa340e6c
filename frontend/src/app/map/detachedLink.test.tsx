// The two windows of the map on one fake event bus: the main window's link
// (the hook AppShell uses) and the detached window's page.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { useRef, useState } from "react";
import type { CacheRecord } from "../../domain/cacheRecord";
import { testCache } from "../../domain/testCache";
import { uiTexts } from "../../i18n/uiTexts";
import { installLeafletEnvironment } from "../../map/testing/leafletJsdom";
import type { MapViewState } from "../../map/types";

type Listener = (e: { event: string; payload: unknown; sender: string | null }) => void;
const bus = vi.hoisted(() => ({
  listeners: new Map<string, Set<(e: { event: string; payload: unknown; sender: string | null }) => void>>(),
  sent: [] as Array<{ label: string; event: string; payload: any }>,
  commands: [] as Array<{ cmd: string; args: any }>,
  handlers: {} as Record<string, (args: any) => unknown>,
}));

// The page that emits an event is known by the event: snapshots come from the main page, actions from the detached one.
const senderOf = (event: string) => (event === "detached-map-sync" ? "main" : "detached-map");
function deliver(event: string, payload: unknown, sender: string | null) {
  bus.listeners.get(event)?.forEach((l: Listener) => l({ event, payload: JSON.parse(JSON.stringify(payload ?? null)), sender }));
}

vi.mock("../../host/adapter", () => ({
  invoke: vi.fn(async (cmd: string, args?: unknown) => {
    bus.commands.push({ cmd, args });
    const h = bus.handlers[cmd];
    if (!h) return null;
    return h(args);
  }),
  listen: vi.fn(async (event: string, handler: Listener) => {
    const set = bus.listeners.get(event) ?? new Set();
    set.add(handler);
    bus.listeners.set(event, set);
    return () => set.delete(handler);
  }),
  unlisten: (p: Promise<() => void>) => void p.then((stop) => stop()),
  emitTo: vi.fn(async (label: string, event: string, payload: unknown) => {
    bus.sent.push({ label, event, payload });
    queueMicrotask(() => deliver(event, payload, senderOf(event)));
  }),
  openUrl: vi.fn(async () => undefined),
  getTileServer: vi.fn(async () => null),
}));

const { useDetachedMapLink } = await import("./useDetachedMapLink");
const { DetachedMapApp } = await import("../../detached/DetachedMapApp");

const PATH = "/data/Harz.db";
const dbStatus = { databasesDir: "/data", activePath: PATH, activeName: "Harz", cacheCount: 3, waypointCount: 0, logCount: 0, recentDatabases: [] };
const all = [
  testCache({ gcCode: "GC1", lat: 50, lon: 8 }),
  testCache({ gcCode: "GC2", lat: 50.1, lon: 8.1 }),
  testCache({ gcCode: "GC3", lat: 50.2, lon: 8.2 }),
];

interface MainState {
  caches: CacheRecord[];
  filteredCodes: string[] | null;
  focusCode: string | null;
  focusNonce: number;
}

const mainApi: { set?: (patch: Partial<MainState>) => void; viewState?: { current: MapViewState | null }; calls: string[] } = { calls: [] };

function MainWindow() {
  const [s, setS] = useState<MainState>({ caches: all, filteredCodes: null, focusCode: null, focusNonce: 0 });
  mainApi.set = (patch) => setS((old) => ({ ...old, ...patch }));
  const viewState = useRef<MapViewState | null>(null);
  mainApi.viewState = viewState;
  const log = (name: string) => (...args: unknown[]) => mainApi.calls.push(`${name} ${JSON.stringify(args)}`);
  useDetachedMapLink({
    snapshot: {
      dbStatus,
      totalCacheCount: s.caches.length,
      isFiltered: s.filteredCodes !== null,
      filteredCodes: s.filteredCodes,
      activeFilterCount: s.filteredCodes ? 1 : 0,
      selectedCode: null,
      focusCode: s.focusCode,
      focusNonce: s.focusNonce,
      homeCoords: null,
      refPoint: null,
      radiusOverlay: null,
      mapArea: null,
      language: "de",
      theme: "dark",
    },
    listIdentity: s.caches,
    viewState,
    windowTitle: uiTexts.de.mapDetachedWindowTitle,
    callbacks: {
      onSelectCode: log("select"),
      onClearFocus: () => {
        mainApi.calls.push("clear-focus");
        setS((old) => ({ ...old, focusCode: null }));
      },
      onShowInTable: log("show"),
      onEditCode: log("edit"),
      onOpenListing: log("listing"),
      onOpenFilter: log("filter"),
      onSetMapArea: log("area"),
      onResetFilters: log("reset"),
      onCreateDb: log("create"),
      onOpenDb: log("open"),
      onImportGpx: log("import"),
    },
    onDetached: () => undefined,
    onDocked: () => mainApi.calls.push("docked"),
    onError: () => undefined,
  });
  return null;
}

const flush = () => act(async () => new Promise((r) => setTimeout(r, 0)));
const actions = () => bus.sent.filter((m) => m.event === "detached-map-action").map((m) => m.payload.type);
const getCachesCalls = () => bus.commands.filter((c) => c.cmd === "get_caches").length;

beforeEach(() => {
  installLeafletEnvironment();
  bus.listeners.clear();
  bus.sent = [];
  bus.commands = [];
  bus.handlers = { is_detached_map_open: () => true, get_caches: () => all };
  mainApi.calls = [];
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("the two-window protocol", () => {
  it("repeats ready once after 250 ms only while no snapshot came", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    render(<DetachedMapApp />);
    await act(async () => undefined);
    expect(actions()).toEqual(["ready"]);
    await act(async () => void vi.advanceTimersByTime(250));
    expect(actions()).toEqual(["ready", "ready"]);
    expect(screen.getByTestId("detached-map-app").className).toContain("detached-map-loading");
  });

  it("answers ready with a snapshot, so there is no repeat", async () => {
    render(<MainWindow />);
    await flush();
    render(<DetachedMapApp />);
    await flush();
    await act(async () => new Promise((r) => setTimeout(r, 300)));
    expect(actions().filter((a) => a === "ready")).toHaveLength(1);
    expect(screen.getByText("3 Caches auf der Karte")).toBeTruthy();
  });

  it("holds the focus until its list of that revision is there", async () => {
    let answer!: (list: CacheRecord[]) => void;
    bus.handlers.get_caches = () => new Promise((r) => (answer = r));
    render(<MainWindow />);
    await flush();
    act(() => mainApi.set!({ focusCode: "GC2", focusNonce: 1 }));
    render(<DetachedMapApp />);
    await flush();
    expect(mainApi.calls).not.toContain("clear-focus");
    await act(async () => answer(all));
    await flush();
    expect(mainApi.calls).toContain("clear-focus");
  });

  it("narrows to the filtered codes without loading, and reloads for a new revision", async () => {
    render(<MainWindow />);
    await flush();
    render(<DetachedMapApp />);
    await flush();
    expect(getCachesCalls()).toBe(1);
    act(() => mainApi.set!({ filteredCodes: ["GC3"] }));
    await flush();
    expect(screen.getByText("1 von 3 Caches auf der Karte (gefiltert)")).toBeTruthy();
    expect(getCachesCalls()).toBe(1);
    act(() => mainApi.set!({ caches: [...all] }));
    await flush();
    expect(getCachesCalls()).toBe(2);
  });

  it("docks with its own view handed back, and maps its choices to the main window's actions", async () => {
    render(<MainWindow />);
    await flush();
    render(<DetachedMapApp />);
    await flush();
    fireEvent.click(screen.getByTestId("map-dock-btn"));
    await flush();
    expect(mainApi.calls).toContain("docked");
    expect(mainApi.viewState!.current).toMatchObject({ dbPath: PATH, baseLayer: "osm" });
    expect(bus.commands.map((c) => c.cmd)).toEqual(expect.arrayContaining(["close_detached_map_window", "focus_main_window"]));
  });

  it.each([
    ["a foreign sender", { type: "select-code", code: "GC1" }, "main"],
    ["the program itself", { type: "select-code", code: "GC1" }, null],
    ["an unknown type", { type: "run-script", code: "GC1" }, "detached-map"],
    ["a code that is no text", { type: "select-code", code: { toString: 1 } }, "detached-map"],
    ["a listing that is no web address", { type: "open-listing", url: "file:///etc/passwd" }, "detached-map"],
    ["a circle without radius", { type: "set-map-area", area: { kind: "circle", lat: 50, lon: 8, radiusKm: 0 } }, "detached-map"],
    ["a polygon of two points", { type: "set-map-area", area: { kind: "polygon", points: [{ lat: 1, lon: 1 }, { lat: 2, lon: 2 }] } }, "detached-map"],
  ])("ignores %s", async (_what, payload, sender) => {
    render(<MainWindow />);
    await flush();
    act(() => deliver("detached-map-action", payload, sender));
    await flush();
    expect(mainApi.calls).toEqual([]);
  });

  it("acts on a well-formed action from the detached window", async () => {
    render(<MainWindow />);
    await flush();
    act(() => deliver("detached-map-action", { type: "set-map-area", area: { kind: "circle", lat: 50, lon: 8, radiusKm: 2 } }, "detached-map"));
    act(() => deliver("detached-map-action", { type: "open-listing", url: "https://coord.info/GC1" }, "detached-map"));
    expect(mainApi.calls).toEqual(['area [{"kind":"circle","lat":50,"lon":8,"radiusKm":2}]', 'listing ["https://coord.info/GC1"]']);
  });

  it("takes snapshots only from the main window", async () => {
    render(<DetachedMapApp />);
    await flush();
    act(() => deliver("detached-map-sync", { dbStatus, dataRevision: 0 }, "detached-map"));
    await flush();
    expect(screen.getByTestId("detached-map-app").className).toContain("detached-map-loading");
  });
});
