import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import L from "leaflet";
import { Database, FolderOpen, Upload } from "lucide-react";
import type { CacheRecord } from "../domain/cacheRecord";
import type { DbStatus } from "../domain/dbStatus";
import type { MapArea } from "../domain/areas";
import { isPhysicalCacheType } from "../domain/cacheTypes";
import { hasMapCoords } from "../domain/location";
import { formatBearing, formatDistance } from "../domain/numbers";
import { invoke } from "../host/adapter";
import type { UiTextTable } from "../i18n/uiTexts";
import { measureSummary } from "./areaTools";
import { clusterIcon } from "./icons";
import { CacheDots } from "./cacheDots";
import { clusterOnScreen } from "./clusterGrid";
import { flatMarker } from "./flatMarker";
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
import { MapInfoCard } from "./MapInfoCard";
import {
  buildStacks,
  byGcCode,
  CLUSTER_CELL_PX,
  CLUSTER_MAX_ZOOM,
  clusterFlyZoom,
  DEFAULT_CENTER,
  DEFAULT_ZOOM,
  focusZoom,
  gatherPick,
  homeZoom,
  makeStackGroup,
  PROXIMITY_MIN_ZOOM,
  SINGLE_FIT_ZOOM,
  stackKey,
  type StackGroup,
  waypointWantsProximityCircle,
  wantsProximityCircle,
} from "./mapMath";
import { MapToolbar } from "./MapToolbar";
import { ProjectedCaches } from "./projectedCaches";
import type { BaseLayerId } from "./tiles";
import { tileServerOrigin } from "./tileServer";
import type { MapViewState, MapWaypoint, PointLatLon, RadiusOverlay } from "./types";
import { useBaseLayer } from "./useBaseLayer";
import { useMapTools } from "./useMapTools";

export interface MapViewProps {
  dbStatus: DbStatus;
  caches: CacheRecord[];
  totalCacheCount: number;
  isFiltered: boolean;
  activeFilterCount: number;
  selectedCode: string | null;
  focusCode: string | null;
  /** Tells a repeated request for the same code apart, where the host clears the focus only later. */
  focusNonce?: number;
  homeCoords: PointLatLon | null;
  refPoint: PointLatLon | null;
  radiusOverlay: RadiusOverlay | null;
  mapArea: MapArea | null;
  persistedStateRef: { current: MapViewState | null };
  lang: string;
  t: UiTextTable;
  isDetached?: boolean;
  onSelectCode: (code: string | null) => void;
  onClearFocus: () => void;
  onShowInTable: (code: string) => void;
  onEditCache: (cache: CacheRecord, tab: "general") => void;
  onOpenListing: (url: string) => void;
  onOpenFilter: () => void;
  onSetMapArea: (area: MapArea | null) => void;
  onResetFilters: () => void;
  onCreateDb: () => void;
  onOpenDb: () => void;
  onImportGpx: () => void;
  onToggleDetach?: () => void;
  onPersistedStateChange?: (state: MapViewState) => void;
}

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

function showDots(groups: Groups, dots: CacheDots<CacheRecord>, projected: ProjectedCaches<CacheRecord>, order: Int32Array) {
  dots.setCaches(projected, order);
  if (order.length > 0 && !groups.circles.hasLayer(dots)) dots.addTo(groups.circles);
}

/** Positions into `located` in drawing order: inactive caches first, so that active ones lie on top. */
function drawingOrder(located: readonly CacheRecord[]): Int32Array {
  const inactive = (c: CacheRecord) => c.archived || !c.available;
  const order = new Int32Array(located.length);
  let k = 0;
  for (let i = 0; i < located.length; i++) if (inactive(located[i])) order[k++] = i;
  for (let i = 0; i < located.length; i++) if (!inactive(located[i])) order[k++] = i;
  return order;
}

function heldState(ref: { current: MapViewState | null }, activePath: string | null): MapViewState | null {
  const s = ref.current;
  return s && activePath !== null && s.dbPath === activePath ? s : null;
}

/** The caches of the workspace on a Leaflet map, with its overlays, tools and the card of the selected cache. */
export function MapView(props: MapViewProps) {
  const { dbStatus, caches, selectedCode, focusCode, homeCoords, mapArea, radiusOverlay, lang, t } = props;
  const activePath = dbStatus.activePath;
  const initial = heldState(props.persistedStateRef, activePath);
  const [baseLayer, setBaseLayer] = useState<BaseLayerId>(initial?.baseLayer ?? "osm");
  const [clusteringEnabled, setClusteringEnabled] = useState(initial?.clusteringEnabled ?? false);
  const [showProximity, setShowProximity] = useState(initial?.showProximity ?? false);
  const [zoom, setZoom] = useState(initial?.zoom ?? DEFAULT_ZOOM);
  const [viewRevision, setViewRevision] = useState(0);
  const [mapVersion, setMapVersion] = useState(0);
  const [spider, setSpider] = useState<StackGroup<CacheRecord> | null>(null);
  const [waypoints, setWaypoints] = useState<MapWaypoint[] | null>(null);
  const [tileServer, setTileServer] = useState<string | null | undefined>(undefined);

  const containerRef = useRef<HTMLDivElement>(null);
  const mapRef = useRef<L.Map | null>(null);
  const rendererRef = useRef<L.Renderer | null>(null);
  const dotsRef = useRef<CacheDots<CacheRecord> | null>(null);
  const pickRef = useRef<(cache: CacheRecord) => void>(() => undefined);
  const groupsRef = useRef<Groups | null>(null);
  const previewRef = useRef<L.LayerGroup | null>(null);
  const fittedRef = useRef(false);
  const latest = useRef(props);
  latest.current = props;
  const switches = useRef({ baseLayer, clusteringEnabled, showProximity });
  switches.current = { baseLayer, clusteringEnabled, showProximity };

  // The collection the live map was made for: its take-down still writes to that one.
  const mapPathRef = useRef<string | null>(null);
  const writeView = useCallback((center?: L.LatLng, atZoom?: number) => {
    const map = mapRef.current;
    const path = mapPathRef.current;
    if (!map || path === null) return;
    const c = center ?? map.getCenter();
    if (!Number.isFinite(c.lat) || !Number.isFinite(c.lng)) return;
    const state: MapViewState = { dbPath: path, center: [c.lat, c.lng], zoom: atZoom ?? map.getZoom(), ...switches.current };
    latest.current.persistedStateRef.current = state;
    latest.current.onPersistedStateChange?.(state);
  }, []);

  const tools = useMapTools({
    mapRef,
    previewRef,
    mapVersion,
    lang,
    onSetMapArea: (area) => latest.current.onSetMapArea(area),
    onToolStart: () => setSpider(null),
  });
  const busyRef = useRef(tools.busy);
  busyRef.current = tools.busy;

  // Leaflet keeps its own classes on the container (its clipping and panes hang on them): the crosshair is
  // put on and taken off by itself, never through React's className, which would write over them.
  useEffect(() => {
    const container = containerRef.current;
    if (!container || !tools.busy) return;
    container.classList.add("is-crosshair");
    return () => container.classList.remove("is-crosshair");
  }, [tools.busy, activePath]);

  useEffect(() => {
    let alive = true;
    void tileServerOrigin().then((origin) => alive && setTileServer(origin));
    return () => {
      alive = false;
    };
  }, []);

  // The map itself: made anew for every collection, taken down with the component.
  useEffect(() => {
    const container = containerRef.current;
    if (!container || activePath === null) return;
    const held = heldState(latest.current.persistedStateRef, activePath);
    const renderer = new SafeCanvas({ padding: CANVAS_PADDING });
    const map = L.map(container, { preferCanvas: true, renderer, zoomControl: true });
    // Before any layer's own handler: the circles' picture starts while the tiles take the step. Not where
    // clusters were shown or will be: the step swaps the circles for the new clusters' single caches.
    map.on("zoom", (e) => {
      if (dotsFromClusters.current || (switches.current.clusteringEnabled && map.getZoom() <= CLUSTER_MAX_ZOOM)) return;
      dotsRef.current?.layAhead(e as L.LeafletEvent & { flyTo?: boolean; pinch?: boolean });
    });
    // The speed flows step the map without animation through its container.
    Object.defineProperty(container, "leafletMap", { value: map, configurable: true });
    map.setView(held ? held.center : DEFAULT_CENTER, held ? held.zoom : DEFAULT_ZOOM, { animate: false });
    fittedRef.current = held !== null;
    const groups = Object.fromEntries(GROUP_ORDER.map((k) => [k, L.layerGroup().addTo(map)])) as unknown as Groups;
    // Put on the map with the first circles, so that a map without any needs no canvas.
    dotsRef.current = new CacheDots<CacheRecord>(renderer, (cache) => pickRef.current(cache));
    dotsHold.current = null;
    mapRef.current = map;
    mapPathRef.current = activePath;
    rendererRef.current = renderer;
    groupsRef.current = groups;
    previewRef.current = groups.preview;
    map.on("moveend", () => {
      setZoom(map.getZoom());
      setViewRevision((r) => r + 1);
      writeView();
    });
    map.on("zoomstart", () => setSpider(null));
    map.on("click", () => {
      if (busyRef.current) return;
      setSpider(null);
      latest.current.onSelectCode(null);
    });
    const resize = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(() => map.invalidateSize());
    resize?.observe(container);
    setZoom(map.getZoom());
    setMapVersion((v) => v + 1);
    return () => {
      resize?.disconnect();
      delete (container as { leafletMap?: unknown }).leafletMap;
      writeView();
      map.stop();
      // Paths leave while their renderer still lives; removed later they would ask a dead canvas to redraw.
      for (const key of GROUP_ORDER) groups[key].clearLayers();
      map.remove();
      mapRef.current = null;
      dotsRef.current = null;
      mapPathRef.current = null;
      groupsRef.current = null;
      previewRef.current = null;
      fittedRef.current = false;
    };
  }, [activePath, writeView]);

  const tilesFailing = useBaseLayer(mapRef, baseLayer, mapVersion, tileServer);

  const switchesWritten = useRef(false);
  useEffect(() => {
    if (!switchesWritten.current) {
      switchesWritten.current = true;
      return;
    }
    writeView();
  }, [baseLayer, clusteringEnabled, showProximity, writeView]);

  const located = useMemo(() => caches.filter(hasMapCoords), [caches]);
  const stacks = useMemo(() => buildStacks(caches), [caches]);
  const stackList = useMemo(() => [...stacks.values()].filter((members) => members.length > 1), [stacks]);
  const selectedCache = useMemo(() => (selectedCode ? (caches.find((c) => c.gcCode === selectedCode) ?? null) : null), [caches, selectedCode]);
  const showClusters = clusteringEnabled && zoom <= CLUSTER_MAX_ZOOM;

  useEffect(() => setSpider(null), [caches, activePath, clusteringEnabled]);

  const pick = useCallback((cache: CacheRecord) => {
    if (busyRef.current) return;
    const map = mapRef.current;
    const { onSelectCode, caches: all, selectedCode: current } = latest.current;
    if (!map || !Number.isFinite(cache.lat) || !Number.isFinite(cache.lon)) {
      onSelectCode(cache.gcCode);
      return;
    }
    const group = gatherPick(cache, all, (lat, lon) => map.latLngToContainerPoint([lat, lon]));
    if (group.length <= 1) {
      setSpider(null);
      onSelectCode(cache.gcCode);
      return;
    }
    const stack = makeStackGroup(group);
    setSpider(stack);
    if (!stack.caches.some((c) => c.gcCode === current)) onSelectCode(stack.caches[0].gcCode);
  }, []);
  pickRef.current = pick;

  // Cache circles, or clusters with their one-member cells as circles. The
  // circles are one layer over the caches projected once per list (see
  // CacheDots), which stamps only those on the canvas; a pan or zoom without
  // clusters changes nothing here. The stack badges are DOM markers: only those
  // on the canvas (the view padded as the renderer pads it) are put on the
  // map; they stay while the view keeps its zoom inside the area they were
  // made for, and while every badge is shown and the view does not zoom in.
  const projectedHold = useRef<{ located: CacheRecord[]; projected: ProjectedCaches<CacheRecord>; order: Int32Array } | null>(null);
  const dotsHold = useRef<Int32Array | null>(null);
  /** Whether the circles on the map are the single caches of clusters. */
  const dotsFromClusters = useRef(false);
  const drawnBadges = useRef<{ inputs: unknown[]; zoom: number; area: L.LatLngBounds | null } | null>(null);
  useEffect(() => {
    const map = mapRef.current;
    const groups = groupsRef.current;
    const dots = dotsRef.current;
    if (!map || !groups || !dots) return;
    const started = performance.now();
    let held = projectedHold.current;
    if (!held || held.located !== located) {
      held = { located, projected: new ProjectedCaches(located, map.options.crs), order: drawingOrder(located) };
      projectedHold.current = held;
    }
    const zoom = map.getZoom();
    dotsFromClusters.current = showClusters;
    if (!showClusters) {
      let changed = false;
      if (dotsHold.current !== held.order) {
        showDots(groups, dots, held.projected, held.order);
        dotsHold.current = held.order;
        changed = true;
      }
      const inputs = [stackList, pick, mapVersion, held.order];
      const area = map.getBounds().pad(CANVAS_PADDING);
      const onCanvas = (c: CacheRecord) => area.contains([c.lat, c.lon]);
      const drawn = drawnBadges.current;
      let kept = drawn !== null && drawn.inputs.every((v, i) => v === inputs[i]);
      if (kept && drawn!.area === null) kept = zoom <= drawn!.zoom || stackList.every((members) => onCanvas(members[0]));
      else if (kept) kept = drawn!.zoom === zoom && drawn!.area!.contains(map.getBounds());
      if (!kept) {
        groups.clusters.clearLayers();
        const shown = drawStackBadges(groups.clusters, stackList, latest.current.t, pick, onCanvas);
        drawnBadges.current = { inputs, zoom, area: shown === stackList.length ? null : area };
        changed = true;
      }
      if (changed) performance.measure?.("map-markers", { start: started, end: performance.now() });
      return;
    }
    groups.clusters.clearLayers();
    drawnBadges.current = null;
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
      marker.bindTooltip(latest.current.t.mapClusterTooltip(count), { direction: "top", offset: [0, -16] });
      marker.on("click", (e) => {
        L.DomEvent.stopPropagation(e);
        if (busyRef.current) return;
        const members = cluster.indexes.map((i) => items[i]);
        const first = members[0];
        if (members.every((m) => m.lat === first.lat && m.lon === first.lon)) map.flyTo([first.lat, first.lon], clusterFlyZoom(map.getZoom()));
        else map.fitBounds(L.latLngBounds(members.map((m) => [m.lat, m.lon] as [number, number])), { padding: CLUSTER_FIT_PADDING, maxZoom: 16 });
      });
      marker.addTo(groups.clusters);
    }
    const order = Int32Array.from(singles);
    showDots(groups, dots, held.projected, order);
    dotsHold.current = order;
    performance.measure?.("map-markers", { start: started, end: performance.now() });
  }, [located, stacks, stackList, showClusters, viewRevision, mapVersion, pick]);

  const spiderCodes = useMemo(() => new Set(spider?.caches.map((c) => c.gcCode) ?? []), [spider]);
  useEffect(() => {
    const groups = groupsRef.current;
    if (!groups) return;
    groups.selected.clearLayers();
    if (selectedCache && Number.isFinite(selectedCache.lat) && Number.isFinite(selectedCache.lon) && !spiderCodes.has(selectedCache.gcCode)) {
      drawSelectedMarker(groups.selected, selectedCache, pick);
    }
  }, [selectedCache, spiderCodes, mapVersion, pick]);

  useEffect(() => {
    const map = mapRef.current;
    const groups = groupsRef.current;
    if (!map || !groups) return;
    groups.spider.clearLayers();
    if (spider) drawSpider(map, groups.spider, spider, selectedCode, (code) => !busyRef.current && latest.current.onSelectCode(code));
  }, [spider, selectedCode, mapVersion]);

  // Child waypoints of the selected cache; an answer for an earlier selection is dropped.
  const selectedKey = selectedCache ? `${selectedCache.gcCode}|${selectedCache.waypointCount}` : "";
  useEffect(() => {
    setWaypoints(null);
    const cache = latest.current.caches.find((c) => c.gcCode === latest.current.selectedCode);
    if (!cache || cache.waypointCount === 0) return;
    let current = true;
    invoke("get_waypoints", { parentGcCode: cache.gcCode }).then(
      (list) => current && setWaypoints(Array.isArray(list) ? list : []),
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [selectedKey]);

  useEffect(() => {
    const groups = groupsRef.current;
    if (!groups) return;
    groups.waypoints.clearLayers();
    if (selectedCache && waypoints) drawWaypoints(groups.waypoints, selectedCache, waypoints);
  }, [selectedCache, waypoints, mapVersion]);

  const proximityOn = showProximity && zoom >= PROXIMITY_MIN_ZOOM;
  useEffect(() => {
    const map = mapRef.current;
    const groups = groupsRef.current;
    const renderer = rendererRef.current;
    if (!map || !groups || !renderer) return;
    groups.proximity.clearLayers();
    if (!proximityOn) return;
    const started = performance.now();
    const bounds = map.getBounds().pad(0.15);
    for (const c of caches) {
      if (!Number.isFinite(c.lat) || !Number.isFinite(c.lon) || !bounds.contains([c.lat, c.lon])) continue;
      if (wantsProximityCircle(c, isPhysicalCacheType)) drawProximityCircle(groups.proximity, c, "#ef4444", renderer);
    }
    for (const wp of waypoints ?? []) {
      if (Number.isFinite(wp.lat) && Number.isFinite(wp.lon) && waypointWantsProximityCircle(wp.waypointType))
        drawProximityCircle(groups.proximity, wp, "#f97316", renderer);
    }
    performance.measure?.("map-proximity", { start: started, end: performance.now() });
  }, [proximityOn, viewRevision, caches, waypoints, mapVersion]);

  useEffect(() => {
    const groups = groupsRef.current;
    const renderer = rendererRef.current;
    if (!groups || !renderer) return;
    groups.area.clearLayers();
    if (mapArea) drawAreaOverlay(groups.area, mapArea, renderer);
  }, [mapArea, mapVersion]);

  useEffect(() => {
    const groups = groupsRef.current;
    const renderer = rendererRef.current;
    if (!groups || !renderer) return;
    groups.radius.clearLayers();
    drawRadiusAndHome(groups.radius, radiusOverlay, homeCoords, renderer, t);
  }, [radiusOverlay, homeCoords, t, mapVersion]);

  const measure = useMemo(() => measureSummary(tools.tools.measurePoints), [tools.tools.measurePoints]);
  useEffect(() => {
    const groups = groupsRef.current;
    if (!groups) return;
    groups.measure.clearLayers();
    if (tools.tools.measuring) drawMeasure(groups.measure, tools.tools.measurePoints, measure, lang);
  }, [tools.tools.measuring, tools.tools.measurePoints, measure, lang, mapVersion]);

  const fitAll = useCallback((list: CacheRecord[]) => {
    const map = mapRef.current;
    if (!map) return;
    const pts = list.filter(hasMapCoords);
    if (pts.length === 0) return;
    if (pts.length === 1) map.flyTo([pts[0].lat, pts[0].lon], SINGLE_FIT_ZOOM);
    else map.fitBounds(L.latLngBounds(pts.map((c) => [c.lat, c.lon] as [number, number])), { padding: FIT_PADDING, maxZoom: 15, animate: true });
  }, []);

  // A focus flies to its cache once and is then handed back.
  const handledFocus = useRef<string | null>(null);
  const focusKey = focusCode === null ? null : `${focusCode}|${props.focusNonce ?? 0}|${mapVersion}`;
  useEffect(() => {
    if (!focusCode) return;
    const map = mapRef.current;
    if (!map || handledFocus.current === focusKey) return;
    handledFocus.current = focusKey;
    const cache = caches.find((c) => c.gcCode === focusCode);
    if (cache && hasMapCoords(cache)) {
      fittedRef.current = true;
      const to = focusZoom(map.getZoom());
      map.flyTo([cache.lat, cache.lon], to);
      writeView(L.latLng(cache.lat, cache.lon), to);
    }
    latest.current.onClearFocus();
  }, [focusCode, focusKey, caches, mapVersion, writeView]);

  // The first non-empty list of a collection is fitted once.
  useEffect(() => {
    if (focusCode || located.length === 0 || fittedRef.current || !mapRef.current) return;
    fittedRef.current = true;
    fitAll(located);
  }, [located, focusCode, mapVersion, fitAll]);

  if (activePath === null) {
    return (
      <div className="empty-state-panel map-empty" data-testid="map-no-db">
        <div className="empty-state-card">
          <Database size={28} className="empty-icon" aria-hidden />
          <h2>{t.emptyNoDbTitle}</h2>
          <p>{t.emptyNoDbDesc}</p>
          <div className="empty-state-actions">
            <button type="button" className="btn btn-primary" onClick={props.onCreateDb}>
              {t.btnNewDb}
            </button>
            <button type="button" className="btn" onClick={props.onOpenDb}>
              <FolderOpen size={14} aria-hidden /> {t.btnOpenDb}
            </button>
          </div>
        </div>
      </div>
    );
  }

  const activeStack = (() => {
    if (!selectedCache) return null;
    if (spider && spiderCodes.has(selectedCache.gcCode)) return spider.caches;
    if (!hasMapCoords(selectedCache)) return null;
    const members = stacks.get(stackKey(selectedCache.lat, selectedCache.lon));
    return members && members.length > 1 ? [...members].sort(byGcCode) : null;
  })();
  const { drawMode, polygonPoints, measuring } = tools.tools;

  return (
    <div className="map-view" data-testid="map-view">
      <MapToolbar
        shown={caches.length}
        total={props.totalCacheCount}
        isFiltered={props.isFiltered}
        activeFilterCount={props.activeFilterCount}
        radiusOverlay={radiusOverlay}
        mapArea={mapArea}
        proximityHint={showProximity && zoom < PROXIMITY_MIN_ZOOM}
        clusteringEnabled={clusteringEnabled}
        showProximity={showProximity}
        drawMode={drawMode}
        measuring={measuring}
        hasHome={homeCoords !== null}
        baseLayer={baseLayer}
        canFit={caches.length > 0}
        isDetached={props.isDetached ?? false}
        canToggleDetach={props.onToggleDetach !== undefined}
        lang={lang}
        t={t}
        onOpenFilter={props.onOpenFilter}
        onResetFilters={props.onResetFilters}
        onToggleClustering={() => setClusteringEnabled((v) => !v)}
        onToggleProximity={() => setShowProximity((v) => !v)}
        onStartDraw={tools.startDraw}
        onClearArea={() => props.onSetMapArea(null)}
        onToggleMeasure={tools.toggleMeasure}
        onHome={() => homeCoords && mapRef.current?.flyTo([homeCoords.lat, homeCoords.lon], homeZoom(mapRef.current.getZoom()))}
        onBaseLayer={setBaseLayer}
        onFit={() => fitAll(caches)}
        onToggleDetach={() => props.onToggleDetach?.()}
      />
      <div className="map-stage">
        <div ref={containerRef} className="map-container" data-testid="map-container" />
        {drawMode !== "none" && (
          <div className="map-tool-banner" data-testid="map-draw-banner">
            <span>{drawMode === "rect" ? t.mapDrawRectHint : drawMode === "circle" ? t.mapDrawCircleHint : t.mapDrawPolygonHint(polygonPoints.length)}</span>
            {drawMode === "polygon" && polygonPoints.length > 0 && (
              <button type="button" className="btn btn-small" onClick={tools.undoPolygon}>
                {t.mapMeasureUndo}
              </button>
            )}
            {drawMode === "polygon" && polygonPoints.length >= 3 && (
              <button type="button" className="btn btn-small btn-primary" onClick={tools.finishPolygon}>
                {t.mapDrawFinishBtn}
              </button>
            )}
            <button type="button" className="btn btn-small" onClick={tools.cancelDraw}>
              {t.cancel}
            </button>
          </div>
        )}
        {measuring && (
          <div className="map-measure-bar" data-testid="map-measure-bar">
            {measure.totalKm === null ? (
              <span>{t.mapMeasureHint}</span>
            ) : (
              <>
                <span>
                  {t.mapMeasureTotal}: <strong data-testid="map-measure-total">{formatDistance(measure.totalKm, lang)}</strong>
                </span>
                {measure.directKm !== null && (
                  <span>
                    {t.mapMeasureDirect}: <strong>{formatDistance(measure.directKm, lang)}</strong>
                  </span>
                )}
                <span data-testid="map-measure-bearing">{formatBearing(measure.directBearing ?? Number.NaN, lang)}</span>
              </>
            )}
            {tools.tools.measurePoints.length > 0 && (
              <>
                <button type="button" className="btn btn-small" onClick={tools.undoMeasure}>
                  {t.mapMeasureUndo}
                </button>
                <button type="button" className="btn btn-small" onClick={tools.clearMeasure}>
                  {t.mapMeasureClear}
                </button>
              </>
            )}
            <button type="button" className="btn btn-small" onClick={tools.closeMeasure}>
              {t.mapMeasureClose}
            </button>
          </div>
        )}
        {tilesFailing && (
          <div className="map-tile-notice" role="status" data-testid="map-tile-notice">
            {t.mapTilesUnavailable}
          </div>
        )}
        {props.totalCacheCount === 0 ? (
          <div className="map-overlay-card empty-state-card" data-testid="map-empty-db">
            <h2>{t.emptyDbTitle(dbStatus.activeName ?? "")}</h2>
            <p>{t.emptyDbDesc}</p>
            <button type="button" className="btn btn-primary" onClick={props.onImportGpx}>
              <Upload size={14} aria-hidden /> {t.btnImportGpxLong}
            </button>
          </div>
        ) : (
          caches.length === 0 &&
          drawMode === "none" && (
            <div className="map-overlay-card empty-state-card" data-testid="map-no-visible">
              <p>{t.mapNoVisibleCaches}</p>
              <div className="empty-state-actions">
                <button type="button" className="btn" onClick={props.onOpenFilter}>
                  {t.filterButton}
                </button>
                <button type="button" className="btn" onClick={props.onResetFilters}>
                  {t.mapResetFilters}
                </button>
              </div>
            </div>
          )
        )}
        {selectedCache && (
          <MapInfoCard
            cache={selectedCache}
            stack={activeStack}
            stackFannedOut={spider !== null && spiderCodes.has(selectedCache.gcCode)}
            refPoint={props.refPoint}
            childWaypointCount={waypoints ? waypoints.length : null}
            lang={lang}
            t={t}
            onSelectCode={props.onSelectCode}
            onExpandStack={() => pick(selectedCache)}
            onShowInTable={props.onShowInTable}
            onEdit={() => props.onEditCache(selectedCache, "general")}
            onOpenListing={props.onOpenListing}
          />
        )}
      </div>
    </div>
  );
}
