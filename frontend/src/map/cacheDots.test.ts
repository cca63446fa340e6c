import { beforeEach, describe, expect, it, vi } from "vitest";
import L from "leaflet";
import type { CacheRecord } from "../domain/cacheRecord";
import { clusterByGrid } from "../domain/areas";
import { testCache } from "../domain/testCache";
import { cacheCircleStyles, paintCircles } from "./cacheCircles";
import { CacheDots } from "./cacheDots";
import type { PictureView } from "./circlePicture";
import { clusterOnScreen } from "./clusterGrid";
import { ProjectedCaches } from "./projectedCaches";
import { mapPerTest } from "./testing/leafletJsdom";

/** A 2D context that writes down every call and every property set, in order. */
function recordingContext() {
  const log: unknown[][] = [];
  const ctx = new Proxy({} as Record<string | symbol, unknown>, {
    get: (_t, key) => (...args: unknown[]) => void log.push([key, ...args]),
    set: (_t, key, value) => {
      log.push([key, "=", value]);
      return true;
    },
  });
  return { ctx: ctx as unknown as CanvasRenderingContext2D, log };
}

// Small fixed-seed generator, so a failing case can be replayed.
function random(seed: number) {
  let s = seed;
  return () => {
    s = (s * 1103515245 + 12345) % 2147483648;
    return s / 2147483648;
  };
}

const LOOKS: Array<[string, Partial<CacheRecord>]> = [
  ["active", {}],
  ["active, found", { found: true }],
  ["disabled", { available: false }],
  ["disabled, found", { available: false, found: true }],
  ["archived", { archived: true, available: false }],
  ["archived, found, other type", { archived: true, found: true, cacheType: "Multi-cache" }],
];

describe("a cache's stamp", () => {
  it.each(LOOKS)("paints %s as Leaflet paints its circle markers", (_name, patch) => {
    const cache = testCache(patch);
    const ours = recordingContext();
    paintCircles(ours.ctx, 12, 12, cacheCircleStyles(cache));

    // Leaflet's own canvas code on circle markers with the same options at the same point.
    const theirs = recordingContext();
    const canvas = L.Canvas.prototype as unknown as {
      _updateCircle(layer: unknown): void;
      _fillStroke(ctx: CanvasRenderingContext2D, layer: unknown): void;
      _updateDashArray(layer: unknown): void;
    };
    const renderer = { _drawing: true, _ctx: theirs.ctx, _fillStroke: canvas._fillStroke };
    for (const style of cacheCircleStyles(cache)) {
      const marker = L.circleMarker([0, 0], style.options) as unknown as Record<string, unknown>;
      canvas._updateDashArray(marker);
      Object.assign(marker, { _point: L.point(12, 12), _radius: style.options.radius, _empty: () => false });
      canvas._updateCircle.call(renderer, marker);
    }
    expect(ours.log).toEqual(theirs.log);
  });
});

describe("the cache layer on a map", () => {
  let map: L.Map;
  const mapNow = mapPerTest((container) => L.map(container, { renderer: L.canvas({ padding: 0.5 }) }).setView([50, 8], 15, { animate: false }));
  beforeEach(() => {
    map = mapNow();
  });

  it("puts every cache on the pixel Leaflet puts a marker on, at every zoom", () => {
    const next = random(7);
    const caches = Array.from({ length: 200 }, () => ({ lat: -80 + 160 * next(), lon: -179 + 358 * next() }));
    const projected = new ProjectedCaches(caches, map.options.crs);
    for (const zoom of [0, 3, 6.5, 10, 15, 18]) {
      const px = projected.pixelsAt(zoom);
      caches.forEach((c, i) => {
        const p = map.project([c.lat, c.lon], zoom).round();
        expect([px[2 * i], px[2 * i + 1]]).toEqual([p.x, p.y]);
      });
    }
  });

  it("clusters as the grid over all caches does, also after a pan off the cell raster and with more cells than its table takes", () => {
    const next = random(11);
    const caches = Array.from({ length: 400 }, (_, i) => testCache({ gcCode: `GC${i}`, lat: 49.9 + 0.2 * next(), lon: 7.8 + 0.4 * next() }));
    // Two caches on one spot stay one cluster even in cells far below a pixel.
    caches.push(testCache({ gcCode: "GCSAME1", lat: 50, lon: 8 }), testCache({ gcCode: "GCSAME2", lat: 50, lon: 8 }));
    const projected = new ProjectedCaches(caches, map.options.crs);
    for (const step of [() => map.setZoom(11, { animate: false }), () => map.panBy([300, 0], { animate: false }), () => map.panBy([-17, 41], { animate: false })]) {
      step();
      const bounds = map.getBounds().pad(0.25);
      for (const cellSize of [56, 0.125]) {
        const want = clusterByGrid(
          caches.filter((c) => bounds.contains([c.lat, c.lon])),
          (lat, lon) => map.latLngToContainerPoint([lat, lon]),
          cellSize,
        );
        const got = clusterOnScreen(projected, map.getZoom(), bounds, map.getPixelOrigin(), map.layerPointToContainerPoint(L.point(0, 0)), cellSize);
        expect(got.map(({ lat, lon, indexes }) => ({ lat, lon, caches: indexes.map((i) => caches[i]) }))).toEqual(want);
        expect(got.some((c) => c.indexes.length > 1)).toBe(true);
      }
    }
    expect(clusterOnScreen(projected, map.getZoom(), L.latLngBounds([0, 0], [1, 1]), map.getPixelOrigin(), L.point(0, 0), 56)).toEqual([]);
  });

  it("starts a zoom step's picture at the zoom event, for the very view the canvas then takes, but not for a fly's frames", async () => {
    const caches = Array.from({ length: 40 }, (_, i) => testCache({ gcCode: `GC${i}`, lat: 49.99 + 0.0005 * i, lon: 7.99 + 0.0004 * i }));
    const dots = new CacheDots<CacheRecord>(map.getRenderer(L.polyline([])), () => undefined).addTo(map);
    dots.setCaches(new ProjectedCaches(caches, map.options.crs), Int32Array.from(caches.keys()));
    map.on("zoom", (e) => dots.layAhead(e as { flyTo?: boolean; pinch?: boolean }));
    const picture = (dots as unknown as { picture: { update(view: PictureView): unknown } }).picture;
    const asked: PictureView[] = [];
    const update = picture.update.bind(picture);
    picture.update = (view) => (asked.push({ ...view }), update(view));
    map.panBy([137, -59], { animate: false });
    for (const zoom of [13, 14, 11]) {
      asked.length = 0;
      map.setZoom(zoom, { animate: false });
      expect(asked.length).toBeGreaterThanOrEqual(2);
      expect(asked[0].zoom).toBe(zoom);
      expect(asked.every((v) => JSON.stringify(v) === JSON.stringify(asked[0]))).toBe(true);
    }
    asked.length = 0;
    map.fire("zoom", { flyTo: true });
    map.fire("zoom", { pinch: true });
    expect(asked).toEqual([]);
    // Leaflet's redraw asked for before the zoom's own still comes in the next frame: while the map lives.
    await new Promise((resolve) => requestAnimationFrame(resolve));
  });

  it("hits the cache the replaced circle markers would: the topmost body within radius plus half its stroke", () => {
    // Three caches a few pixels apart at zoom 15, with both stroke widths; the found one is drawn last.
    const caches = [
      testCache({ gcCode: "GCA", lat: 50, lon: 8 }),
      testCache({ gcCode: "GCB", lat: 50, lon: 8.00005 }),
      testCache({ gcCode: "GCC", lat: 50.00004, lon: 8.00002, found: true }),
    ];
    const dots = new CacheDots<CacheRecord>(map.getRenderer(L.polyline([])), () => undefined).addTo(map);
    dots.setCaches(new ProjectedCaches(caches, map.options.crs), Int32Array.from([0, 1, 2]));
    const bodies = caches.map((c) => {
      const style = cacheCircleStyles(c).find((s) => s.interactive)!;
      return L.circleMarker([c.lat, c.lon], style.options).addTo(map) as unknown as { _containsPoint(p: L.Point): boolean };
    });
    const centre = map.latLngToLayerPoint([50, 8]);
    let hits = 0;
    for (let dx = -20; dx <= 24; dx += 0.5) {
      for (let dy = -24; dy <= 20; dy += 0.5) {
        const p = centre.add([dx, dy]);
        const top = [...caches.keys()].filter((i) => bodies[i]._containsPoint(p)).pop();
        expect(dots.cacheAt(p)?.gcCode ?? null, `at ${dx},${dy}`).toBe(top === undefined ? null : caches[top].gcCode);
        if (top !== undefined) hits += 1;
      }
    }
    expect(hits).toBeGreaterThan(100);
  });

  it("shows the hovered cache's tooltip and hands a click on it to the pick", () => {
    const caches = [testCache({ gcCode: "GCA", name: "<b>Erster</b>", lat: 50, lon: 8 }), testCache({ gcCode: "GCB", lat: 50, lon: 8.001 })];
    const picked: string[] = [];
    const mapClicks = vi.fn();
    map.on("click", mapClicks);
    const dots = new CacheDots<CacheRecord>(map.getRenderer(L.polyline([])), (c) => picked.push(c.gcCode)).addTo(map);
    dots.setCaches(new ProjectedCaches(caches, map.options.crs), Int32Array.from([0, 1]));
    const at = (lat: number, lon: number) => ({ layerPoint: map.latLngToLayerPoint([lat, lon]) });
    const tooltip = () => document.querySelector(".leaflet-tooltip");

    dots.fire("mouseover", at(50, 8));
    expect(tooltip()?.innerHTML).toContain("&lt;b&gt;Erster&lt;/b&gt;");
    dots.fire("mousemove", at(50, 8.001));
    expect(tooltip()?.innerHTML).toContain("GCB");
    dots.fire("mousemove", at(50, 8.0005));
    expect(tooltip()).toBeNull();
    dots.fire("mousemove", at(50, 8));
    dots.fire("mouseout", at(50, 8));
    expect(tooltip()).toBeNull();

    // Clicks on the canvas itself: one on a cache picks it and goes no further, one beside them reaches the map.
    const canvas = document.querySelector("canvas")!;
    const clickAt = (lat: number, lon: number) => {
      const p = map.latLngToContainerPoint([lat, lon]);
      canvas.dispatchEvent(new MouseEvent("click", { clientX: p.x, clientY: p.y, bubbles: true }));
    };
    clickAt(50, 8.001);
    expect(mapClicks).not.toHaveBeenCalled();
    clickAt(50, 8.0005);
    expect(mapClicks).toHaveBeenCalledTimes(1);
    expect(picked).toEqual(["GCB"]);
  });
});
