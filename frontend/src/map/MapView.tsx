import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type L from "leaflet";
import { Database, FolderOpen, Upload } from "lucide-react";
import type { CacheRecord } from "../domain/cacheRecord";
import type { DbStatus } from "../domain/dbStatus";
import type { MapArea } from "../domain/areas";
import { hasMapCoords } from "../domain/location";
import { formatBearing, formatDistance } from "../domain/numbers";
import { invoke } from "../host/adapter";
import type { UiTextTable } from "../i18n/uiTexts";
import { measureSummary } from "./areaTools";
import { CacheMap } from "./cacheMap";
import { MapInfoCard } from "./MapInfoCard";
import {
  buildStacks,
  byGcCode,
  CLUSTER_MAX_ZOOM,
  DEFAULT_ZOOM,
  gatherPick,
  makeStackGroup,
  PROXIMITY_MIN_ZOOM,
  stackKey,
  type StackGroup,
} from "./mapMath";
import { MapToolbar } from "./MapToolbar";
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

function heldState(ref: { current: MapViewState | null }, activePath: string | null): MapViewState | null {
  const s = ref.current;
  return s && activePath !== null && s.dbPath === activePath ? s : null;
}

/** The caches of the workspace on a Leaflet map (CacheMap), with its overlays, tools and the card of the selected cache. */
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
  const cacheMapRef = useRef<CacheMap | null>(null);
  // The map and the tools' preview group, for the hooks of the tools and the base layer.
  const mapRef = useRef<L.Map | null>(null);
  const previewRef = useRef<L.LayerGroup | null>(null);
  const latest = useRef(props);
  latest.current = props;
  const switches = useRef({ baseLayer, clusteringEnabled, showProximity });
  switches.current = { baseLayer, clusteringEnabled, showProximity };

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

  // The map itself: made anew for every collection, taken down with the component.
  useEffect(() => {
    const container = containerRef.current;
    if (!container || activePath === null) return;
    const cacheMap = new CacheMap(container, activePath, heldState(latest.current.persistedStateRef, activePath), {
      onPick: pick,
      onMoveEnd: (atZoom) => {
        setZoom(atZoom);
        setViewRevision((r) => r + 1);
      },
      onZoomStart: () => setSpider(null),
      onBackgroundClick: () => {
        if (busyRef.current) return;
        setSpider(null);
        latest.current.onSelectCode(null);
      },
      onViewChanged: (state) => {
        latest.current.persistedStateRef.current = state;
        latest.current.onPersistedStateChange?.(state);
      },
      busy: () => busyRef.current,
      switches: () => switches.current,
    });
    cacheMapRef.current = cacheMap;
    mapRef.current = cacheMap.map;
    previewRef.current = cacheMap.preview;
    setZoom(cacheMap.map.getZoom());
    setMapVersion((v) => v + 1);
    return () => {
      cacheMap.destroy();
      cacheMapRef.current = null;
      mapRef.current = null;
      previewRef.current = null;
    };
  }, [activePath, pick]);

  const tilesFailing = useBaseLayer(mapRef, baseLayer, mapVersion, tileServer);

  const switchesWritten = useRef(false);
  useEffect(() => {
    if (!switchesWritten.current) {
      switchesWritten.current = true;
      return;
    }
    cacheMapRef.current?.writeView();
  }, [baseLayer, clusteringEnabled, showProximity]);

  const located = useMemo(() => caches.filter(hasMapCoords), [caches]);
  const stacks = useMemo(() => buildStacks(caches), [caches]);
  const stackList = useMemo(() => [...stacks.values()].filter((members) => members.length > 1), [stacks]);
  const selectedCache = useMemo(() => (selectedCode ? (caches.find((c) => c.gcCode === selectedCode) ?? null) : null), [caches, selectedCode]);
  const showClusters = clusteringEnabled && zoom <= CLUSTER_MAX_ZOOM;

  useEffect(() => setSpider(null), [caches, activePath, clusteringEnabled]);

  useEffect(() => {
    cacheMapRef.current?.showCaches({ located, stackList, showClusters, pick, t: latest.current.t });
  }, [located, stacks, stackList, showClusters, viewRevision, mapVersion, pick]);

  const spiderCodes = useMemo(() => new Set(spider?.caches.map((c) => c.gcCode) ?? []), [spider]);
  useEffect(() => cacheMapRef.current?.showSelected(selectedCache, spiderCodes, pick), [selectedCache, spiderCodes, mapVersion, pick]);

  useEffect(
    () => cacheMapRef.current?.showSpider(spider, selectedCode, (code) => !busyRef.current && latest.current.onSelectCode(code)),
    [spider, selectedCode, mapVersion],
  );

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

  useEffect(() => cacheMapRef.current?.showWaypoints(selectedCache, waypoints), [selectedCache, waypoints, mapVersion]);

  const proximityOn = showProximity && zoom >= PROXIMITY_MIN_ZOOM;
  useEffect(() => cacheMapRef.current?.showProximity(proximityOn, caches, waypoints), [proximityOn, viewRevision, caches, waypoints, mapVersion]);

  useEffect(() => cacheMapRef.current?.showArea(mapArea), [mapArea, mapVersion]);

  useEffect(() => cacheMapRef.current?.showRadius(radiusOverlay, homeCoords, t), [radiusOverlay, homeCoords, t, mapVersion]);

  const measure = useMemo(() => measureSummary(tools.tools.measurePoints), [tools.tools.measurePoints]);
  useEffect(
    () => cacheMapRef.current?.showMeasure(tools.tools.measuring, tools.tools.measurePoints, measure, lang),
    [tools.tools.measuring, tools.tools.measurePoints, measure, lang, mapVersion],
  );

  // A focus flies to its cache once and is then handed back.
  const handledFocus = useRef<string | null>(null);
  const focusKey = focusCode === null ? null : `${focusCode}|${props.focusNonce ?? 0}|${mapVersion}`;
  useEffect(() => {
    if (!focusCode) return;
    const cacheMap = cacheMapRef.current;
    if (!cacheMap || handledFocus.current === focusKey) return;
    handledFocus.current = focusKey;
    const cache = caches.find((c) => c.gcCode === focusCode);
    if (cache) cacheMap.flyToCache(cache);
    latest.current.onClearFocus();
  }, [focusCode, focusKey, caches, mapVersion]);

  // The first non-empty list of a collection is fitted once.
  useEffect(() => {
    if (!focusCode) cacheMapRef.current?.fitFirst(located);
  }, [located, focusCode, mapVersion]);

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
        onHome={() => homeCoords && cacheMapRef.current?.flyHome(homeCoords)}
        onBaseLayer={setBaseLayer}
        onFit={() => cacheMapRef.current?.fitAll(caches)}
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
