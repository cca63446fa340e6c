import { describe, expect, it } from "vitest";
import { join } from "node:path";
import { featureCircles, interfacePackageBelowUi, readImports, upwardImport, type ImportEdge } from "./importLayers";

const root = join(process.cwd(), "src");
const edge = (from: string, to: string): ImportEdge => ({ from, specifier: `./${to}`, to });

describe("the layer rule", () => {
  it.each<[string, string, string | null]>([
    ["domain/health.ts", "domain/logs.ts", null],
    ["domain/productInfo.ts", "i18n/uiTexts.ts", null],
    ["host/commands.ts", "domain/cacheRecord.ts", null],
    ["ui/copyGcCodes.ts", "host/errorText.ts", null],
    ["map/MapView.tsx", "ui/useIdleWarmUp.ts", null],
    ["editors/CacheEditDialog.tsx", "ui/dialog/Dialog.tsx", null],
    ["app/AppShell.tsx", "workspace/CacheTable.tsx", null],
    ["main.tsx", "app/chooseRootComponent.ts", null],
    ["map/MapView.test.tsx", "test/fakeHost.ts", null],
    ["test/fixtures.ts", "settings/normalizeSettings.ts", null],
    ["domain/cacheTypes.ts", "app/data/cacheRecord.ts", "domain (domain/) may not import app, which lies above it"],
    ["i18n/uiTexts.ts", "domain/cacheRecord.ts", "texts and styles (i18n/) may not import domain, which lies above it"],
    ["domain/logs.ts", "host/adapter.ts", "domain (domain/) may not import host, which lies above it"],
    ["ui/useIdleWarmUp.ts", "workspace/CacheTable.tsx", "ui (ui/) may not import features, which lies above it"],
    ["ui/keys/useWindowGuards.ts", "workspace/CacheTable.tsx", "ui (ui/) may not import features, which lies above it"],
    ["workspace/CacheTable.tsx", "app/data/useTabs.ts", "features (workspace/) may not import app, which lies above it"],
    ["app/AppShell.tsx", "main.tsx", "app (app/) may not import entry, which lies above it"],
    ["workspace/CacheTable.tsx", "test/fakeHost.ts", "only tests may use the test helpers"],
    ["map/MapView.tsx", "map/testing/leafletJsdom.ts", "only tests may use the test helpers"],
    ["tour/TourPlannerDialog.test.tsx", "map/testing/leafletJsdom.ts", null],
    ["test/fixtures.ts", "app/AppShell.tsx", "test helpers may not use app"],
  ])("%s → %s", (from, to, fault) => {
    const found = upwardImport(edge(from, to));
    if (fault === null) expect(found).toBeNull();
    else expect(found).toBe(`${from} imports "./${to}" (${to}): ${fault}`);
  });

  it.each<[string, string, string | null]>([
    ["domain/geo.ts", "react", "domain (domain/) holds no code of react, react-dom, leaflet, lucide-react"],
    ["host/adapter.ts", "leaflet", "host (host/) holds no code of react, react-dom, leaflet, lucide-react"],
    ["i18n/format.ts", "react-dom/client", "texts and styles (i18n/) holds no code of react, react-dom, leaflet, lucide-react"],
    ["domain/countries.ts", "topojson-client", null],
    ["domain/geo.test.ts", "react", null],
    ["ui/useIdleWarmUp.ts", "react", null],
    ["map/cacheMap.ts", "leaflet", null],
  ])("%s importing the package %s", (from, specifier, fault) => {
    expect(interfacePackageBelowUi({ from, specifier })).toBe(fault === null ? null : `${from} imports "${specifier}": ${fault}`);
  });

  it("names every circle among feature folders once", () => {
    const circles = featureCircles([
      edge("about/AboutDialog.tsx", "update/UpdateProgressBox.tsx"),
      edge("update/UpdateDialog.tsx", "about/updateProgress.ts"),
      edge("health/healthCards.ts", "filter/filterState.ts"),
      edge("map/MapView.tsx", "detached/protocol.ts"),
      edge("detached/DetachedMapApp.tsx", "tour/TourMap.tsx"),
      edge("tour/TourMap.tsx", "map/tiles.ts"),
    ]);
    expect(circles).toEqual(["about → update → about", "detached → tour → map → detached"]);
  });
});

describe("the interface sources", () => {
  const { edges, packages } = readImports(root);

  it("are read with their imports", () => {
    expect(edges.length).toBeGreaterThan(1000);
    expect(edges).toContainEqual({ from: "main.tsx", specifier: "./app/chooseRootComponent", to: "app/chooseRootComponent.ts" });
  });

  it("import only downward", () => {
    expect(edges.map(upwardImport).filter((fault) => fault !== null)).toEqual([]);
  });

  it("keep the interface's packages out of the texts, the domain and the host adapter", () => {
    expect(packages.map(interfacePackageBelowUi).filter((fault) => fault !== null)).toEqual([]);
    expect(packages).toContainEqual({ from: "map/cacheMap.ts", specifier: "leaflet" });
  });

  it("keep the feature folders free of circles", () => {
    expect(featureCircles(edges)).toEqual([]);
  });
});
