// The Leaflet map of one collection: made on its container, drawn through its
// layer groups, taken down with `destroy`. It keeps what Leaflet needs between
// draws (the projected caches, the circles' layer, the drawn stack badges);
// MapView only tells it what to show when React's state changes.
import L from "leaflet";
import type { CacheRecord } from "../domain/cacheRecord";
import type { MapArea } from "../domain/areas";
import { isPhysicalCacheType } from "../domain/cacheTypes";
import { hasMapCoords } from "../domain/location";
import type { UiTextTable } from "../i18n/uiTexts";
import type { MeasureSummary } from "./areaTools";
import { CacheDots } from "./cacheDots";
import { clusterOnScreen } from "./clusterGrid";
import { flatMarker } from "./flatMarker";
import { clusterIcon } from "./icons";
import {
  drawAreaOverlay,
  drawMeasure,
  drawProximityCircle,
  drawRadiusAndHome,
  drawSelectedMarker,
  drawSpider,
  drawStackBadges,
  drawWaypoints,
} from "./layers";
import {
  CLUSTER_CELL_PX,
  CLUSTER_MAX_ZOOM,
  clusterFlyZoom,
  DEFAULT_CENTER,
  DEFAULT_ZOOM,
  focusZoom,
  homeZoom,
  SINGLE_FIT_ZOOM,
  type StackGroup,
  waypointWantsProximityCircle,
  wantsProximityCircle,
} from "./mapMath";
import { ProjectedCaches } from "./projectedCaches";
import type { LatLon } from "../domain/coordinates";
import type { MapViewState, MapWaypoint, PointLatLon, RadiusOverlay } from "./types";

interface Groups {
  proximity: L.LayerGroup;
  area: L.LayerGroup;
  radius: L.LayerGroup;
  circles: L.LayerGroup;
  clusters: L.LayerGroup;
  selected: L.LayerGroup;
  spider: L.LayerGroup;
  waypoints: L.LayerGroup;
  preview: L.LayerGroup;
  measure: L.LayerGroup;
}

const GROUP_ORDER: Array<keyof Groups> = ["proximity", "area", "radius", "circles", "clusters", "selected", "spider", "waypoints", "preview", "measure"];
const FIT_PADDING = L.point(36, 36);
// The canvas reaches this share of the view beyond each edge.
const CANVAS_PADDING = 0.5;
const CLUSTER_FIT_PADDING = L.point(48, 48);

// A redraw that Leaflet scheduled just before the map was taken down would
// otherwise run on a canvas that is already gone and throw.
// Each redraw is timed (the speed flows read "map-canvas-redraw").
const SafeCanvas = L.Canvas.extend({
  _redraw(this: L.Canvas & { _ctx?: CanvasRenderingContext2D; _redraw(): void }) {
    if (!this._ctx) return;
    const started = performance.now();
    (L.Canvas.prototype as unknown as { _redraw(): void })._redraw.call(this);
    performance.measure?.("map-canvas-redraw", { start: started, end: performance.now() });
  },
}) as unknown as new (options?: L.RendererOptions) => L.Canvas;

/** Positions into `located` in drawing order: inactive caches first, so that active ones lie on top. */
function drawingOrder(located: readonly CacheRecord[]): Int32Array {
  const inactive = (c: CacheRecord) => c.archived || !c.available;
  const order = new Int32Array(located.length);
  let k = 0;
  for (let i = 0; i < located.length; i++) if (inactive(located[i])) order[k++] = i;
  for (let i = 0; i < located.length; i++) if (!inactive(located[i])) order[k++] = i;
  return order;
}

/** What the map tells the view and asks of it. */
export interface CacheMapHooks {
  /** A cache's circle was clicked. */
  onPick: (cache: CacheRecord) => void;
  /** A move or zoom ended. */
  onMoveEnd: (zoom: number) => void;
  onZoomStart: () => void;
  /** The map's background was clicked. */
  onBackgroundClick: () => void;
  /** The view to keep for the collection changed. */
  onViewChanged: (state: MapViewState) => void;
  /** While a tool runs, clicks on the map belong to it. */
  busy: () => boolean;
  /** The switches kept with the view; clusters on or off also decide whether a zoom step lays circles ahead. */
  switches: () => Pick<MapViewState, "baseLayer" | "clusteringEnabled" | "showProximity">;
}

/** The caches to show: those with coordinates, the stacks of more than one, and whether clusters stand for them. */
export interface ShownCaches {
  located: CacheRecord[];
  stackList: CacheRecord[][];
  showClusters: boolean;
  pick: (cache: CacheRecord) => void;
  t: UiTextTable;
}

export class CacheMap {
  readonly map: L.Map;
  private readonly renderer: L.Renderer;
  private readonly groups: Groups;
  private dots: CacheDots<CacheRecord> | null = null;
  private readonly resize: ResizeObserver | null;
  /** Whether the view is already fitted or flown to (kept from before, a focus, the first list). */
  private fitted: boolean;
  private projectedHold: { located: CacheRecord[]; projected: ProjectedCaches<CacheRecord>; order: Int32Array } | null = null;
  private dotsHold: Int32Array | null = null;
  /** Whether the circles on the map are the single caches of clusters. */
  private dotsFromClusters = false;
  private drawnBadges: { inputs: unknown[]; zoom: number; area: L.LatLngBounds | null } | null = null;

  /** Makes the map of collection `path` on `container`, at the view `held` kept for it, if any. */
  constructor(
    private readonly container: HTMLElement,
    private readonly path: string,
    held: MapViewState | null,
    private readonly hooks: CacheMapHooks,
  ) {
    const renderer = new SafeCanvas({ padding: CANVAS_PADDING });
    const map = L.map(container, { preferCanvas: true, renderer, zoomControl: true });
    // Before any layer's own handler: the circles' picture starts while the tiles take the step. Not where
    // clusters were shown or will be: the step swaps the circles for the new clusters' single caches.
    map.on("zoom", (e) => {
      if (this.dotsFromClusters || (hooks.switches().clusteringEnabled && map.getZoom() <= CLUSTER_MAX_ZOOM)) return;
      this.dots?.layAhead(e as L.LeafletEvent & { flyTo?: boolean; pinch?: boolean });
    });
    // The speed flows step the map without animation through its container.
    Object.defineProperty(container, "leafletMap", { value: map, configurable: true });
    map.setView(held ? held.center : DEFAULT_CENTER, held ? held.zoom : DEFAULT_ZOOM, { animate: false });
    this.fitted = held !== null;
    this.groups = Object.fromEntries(GROUP_ORDER.map((k) => [k, L.layerGroup().addTo(map)])) as unknown as Groups;
    // Put on the map with the first circles, so that a map without any needs no canvas.
    this.dots = new CacheDots<CacheRecord>(renderer, (cache) => hooks.onPick(cache));
    this.map = map;
    this.renderer = renderer;
    map.on("moveend", () => {
      hooks.onMoveEnd(map.getZoom());
      this.writeView();
    });
    map.on("zoomstart", () => hooks.onZoomStart());
    map.on("click", () => hooks.onBackgroundClick());
    this.resize = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(() => map.invalidateSize());
    this.resize?.observe(container);
  }

  /** The layer group the tools draw their previews into. */
  get preview(): L.LayerGroup {
    return this.groups.preview;
  }

  destroy() {
    this.resize?.disconnect();
    delete (this.container as { leafletMap?: unknown }).leafletMap;
    this.writeView();
    this.map.stop();
    // Paths leave while their renderer still lives; removed later they would ask a dead canvas to redraw.
    for (const key of GROUP_ORDER) this.groups[key].clearLayers();
    this.map.remove();
    this.dots = null;
  }

  /** Tells the view to keep: the map's centre and zoom unless given, with the switches. */
  writeView(center?: L.LatLng, atZoom?: number) {
    const c = center ?? this.map.getCenter();
    if (!Number.isFinite(c.lat) || !Number.isFinite(c.lng)) return;
    this.hooks.onViewChanged({ dbPath: this.path, center: [c.lat, c.lng], zoom: atZoom ?? this.map.getZoom(), ...this.hooks.switches() });
  }

  /**
   * Cache circles, or clusters with their one-member cells as circles. The
   * circles are one layer over the caches projected once per list (see
   * CacheDots), which stamps only those on the canvas; a pan or zoom without
   * clusters changes nothing here. The stack badges are DOM markers: only those
   * on the canvas (the view padded as the renderer pads it) are put on the
   * map; they stay while the view keeps its zoom inside the area they were
   * made for, and while every badge is shown and the view does not zoom in.
   */
  showCaches({ located, stackList, showClusters, pick, t }: ShownCaches) {
    const { map, groups } = this;
    const dots = this.dots;
    if (!dots) return;
    const started = performance.now();
    let held = this.projectedHold;
    if (!held || held.located !== located) {
      held = { located, projected: new ProjectedCaches(located, map.options.crs), order: drawingOrder(located) };
      this.projectedHold = held;
    }
    const zoom = map.getZoom();
    this.dotsFromClusters = showClusters;
    if (!showClusters) {
      let changed = false;
      if (this.dotsHold !== held.order) {
        this.showDots(dots, held.projected, held.order);
        changed = true;
      }
      const inputs = [stackList, pick, held.order];
      const area = map.getBounds().pad(CANVAS_PADDING);
      const onCanvas = (c: CacheRecord) => area.contains([c.lat, c.lon]);
      const drawn = this.drawnBadges;
      let kept = drawn !== null && drawn.inputs.every((v, i) => v === inputs[i]);
      if (kept && drawn!.area === null) kept = zoom <= drawn!.zoom || stackList.every((members) => onCanvas(members[0]));
      else if (kept) kept = drawn!.zoom === zoom && drawn!.area!.contains(map.getBounds());
      if (!kept) {
        groups.clusters.clearLayers();
        const shown = drawStackBadges(groups.clusters, stackList, t, pick, onCanvas);
        this.drawnBadges = { inputs, zoom, area: shown === stackList.length ? null : area };
        changed = true;
      }
      if (changed) performance.measure?.("map-markers", { start: started, end: performance.now() });
      return;
    }
    groups.clusters.clearLayers();
    this.drawnBadges = null;
    const clusters = clusterOnScreen(
      held.projected,
      zoom,
      map.getBounds().pad(0.25),
      map.getPixelOrigin(),
      map.layerPointToContainerPoint(L.point(0, 0)),
      CLUSTER_CELL_PX,
    );
    const singles: number[] = [];
    const items = held.projected.items;
    for (const cluster of clusters) {
      const count = cluster.indexes.length;
      if (count === 1) {
        singles.push(cluster.indexes[0]);
        continue;
      }
      const marker = flatMarker([cluster.lat, cluster.lon], { icon: clusterIcon(count), zIndexOffset: 500 });
      marker.bindTooltip(t.mapClusterTooltip(count), { direction: "top", offset: [0, -16] });
      marker.on("click", (e) => {
        L.DomEvent.stopPropagation(e);
        if (this.hooks.busy()) return;
        const members = cluster.indexes.map((i) => items[i]);
        const first = members[0];
        if (members.every((m) => m.lat === first.lat && m.lon === first.lon)) map.flyTo([first.lat, first.lon], clusterFlyZoom(map.getZoom()));
        else map.fitBounds(L.latLngBounds(members.map((m) => [m.lat, m.lon] as [number, number])), { padding: CLUSTER_FIT_PADDING, maxZoom: 16 });
      });
      marker.addTo(groups.clusters);
    }
    this.showDots(dots, held.projected, Int32Array.from(singles));
    performance.measure?.("map-markers", { start: started, end: performance.now() });
  }

  private showDots(dots: CacheDots<CacheRecord>, projected: ProjectedCaches<CacheRecord>, order: Int32Array) {
    dots.setCaches(projected, order);
    if (order.length > 0 && !this.groups.circles.hasLayer(dots)) dots.addTo(this.groups.circles);
    this.dotsHold = order;
  }

  /** The marker of the selected cache, unless it is shown fanned out. */
  showSelected(cache: CacheRecord | null, fannedOut: ReadonlySet<string>, pick: (cache: CacheRecord) => void) {
    this.groups.selected.clearLayers();
    if (cache && Number.isFinite(cache.lat) && Number.isFinite(cache.lon) && !fannedOut.has(cache.gcCode)) drawSelectedMarker(this.groups.selected, cache, pick);
  }

  showSpider(spider: StackGroup<CacheRecord> | null, selectedCode: string | null, onSelect: (code: string) => void) {
    this.groups.spider.clearLayers();
    if (spider) drawSpider(this.map, this.groups.spider, spider, selectedCode, onSelect);
  }

  showWaypoints(cache: CacheRecord | null, waypoints: MapWaypoint[] | null) {
    this.groups.waypoints.clearLayers();
    if (cache && waypoints) drawWaypoints(this.groups.waypoints, cache, waypoints);
  }

  /** The 161-m circles of the caches and waypoints in view (padded), or none. */
  showProximity(on: boolean, caches: readonly CacheRecord[], waypoints: readonly MapWaypoint[] | null) {
    const { groups, renderer } = this;
    groups.proximity.clearLayers();
    if (!on) return;
    const started = performance.now();
    const bounds = this.map.getBounds().pad(0.15);
    for (const c of caches) {
      if (!Number.isFinite(c.lat) || !Number.isFinite(c.lon) || !bounds.contains([c.lat, c.lon])) continue;
      if (wantsProximityCircle(c, isPhysicalCacheType)) drawProximityCircle(groups.proximity, c, "#ef4444", renderer);
    }
    for (const wp of waypoints ?? []) {
      if (Number.isFinite(wp.lat) && Number.isFinite(wp.lon) && waypointWantsProximityCircle(wp.waypointType))
        drawProximityCircle(groups.proximity, wp, "#f97316", renderer);
    }
    performance.measure?.("map-proximity", { start: started, end: performance.now() });
  }

  showArea(area: MapArea | null) {
    this.groups.area.clearLayers();
    if (area) drawAreaOverlay(this.groups.area, area, this.renderer);
  }

  showRadius(overlay: RadiusOverlay | null, home: PointLatLon | null, t: UiTextTable) {
    this.groups.radius.clearLayers();
    drawRadiusAndHome(this.groups.radius, overlay, home, this.renderer, t);
  }

  showMeasure(measuring: boolean, points: LatLon[], summary: MeasureSummary, lang: string) {
    this.groups.measure.clearLayers();
    if (measuring) drawMeasure(this.groups.measure, points, summary, lang);
  }

  fitAll(list: readonly CacheRecord[]) {
    const pts = list.filter(hasMapCoords);
    if (pts.length === 0) return;
    if (pts.length === 1) this.map.flyTo([pts[0].lat, pts[0].lon], SINGLE_FIT_ZOOM);
    else this.map.fitBounds(L.latLngBounds(pts.map((c) => [c.lat, c.lon] as [number, number])), { padding: FIT_PADDING, maxZoom: 15, animate: true });
  }

  /** Fits the first non-empty list of the collection, once. */
  fitFirst(located: readonly CacheRecord[]) {
    if (located.length === 0 || this.fitted) return;
    this.fitted = true;
    this.fitAll(located);
  }

  /** Flies to a cache with coordinates and keeps that view. */
  flyToCache(cache: CacheRecord) {
    if (!hasMapCoords(cache)) return;
    this.fitted = true;
    const to = focusZoom(this.map.getZoom());
    this.map.flyTo([cache.lat, cache.lon], to);
    this.writeView(L.latLng(cache.lat, cache.lon), to);
  }

  flyHome(home: PointLatLon) {
    this.map.flyTo([home.lat, home.lon], homeZoom(this.map.getZoom()));
  }
}
