// Leaflet in jsdom: a laid-out container and a 2D canvas that records what is drawn.
import { afterEach, beforeEach, vi } from "vitest";
import L from "leaflet";
import type { CacheRecord } from "../../domain/cacheRecord";
import { CacheDots } from "../cacheDots";

export const drawn = { arcs: 0 };

export function installLeafletEnvironment() {
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(800);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(600);
  const context = new Proxy(
    {},
    {
      get: (_target, key) => {
        if (key === "arc") return () => void (drawn.arcs += 1);
        if (key === "measureText") return () => ({ width: 0 });
        return () => undefined;
      },
      set: () => true,
    },
  );
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(context as unknown as CanvasRenderingContext2D);
}

/** Every map made while a test runs, newest last. */
export const maps: L.Map[] = [];
L.Map.addInitHook(function (this: L.Map) {
  maps.push(this);
});

export const lastMap = () => maps[maps.length - 1];

export function layersOf<T extends L.Layer>(map: L.Map, match: (l: L.Layer) => l is T): T[] {
  const out: T[] = [];
  map.eachLayer((l) => {
    if (match(l)) out.push(l);
  });
  return out;
}

/** The caches whose circles the map's cache layer puts on the canvas, in drawing order. */
export const cachesOnCanvas = (map: L.Map) =>
  layersOf(map, (l): l is CacheDots<CacheRecord> => l instanceof CacheDots).flatMap((dots) => dots.cachesOnCanvas());

export const proximityCircles = (map: L.Map) => layersOf(map, (l): l is L.Circle => l instanceof L.Circle && l.getRadius() === 161);

/**
 * A fresh map in a container in the document for each test of the calling suite, taken down after it;
 * `make` builds it on the container. Gives the current test's map.
 */
export function mapPerTest(make: (container: HTMLDivElement) => L.Map): () => L.Map {
  let map: L.Map;
  let container: HTMLDivElement;
  beforeEach(() => {
    installLeafletEnvironment();
    container = document.createElement("div");
    document.body.appendChild(container);
    map = make(container);
  });
  afterEach(() => {
    map.remove();
    container.remove();
    vi.restoreAllMocks();
  });
  return () => map;
}
