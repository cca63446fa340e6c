import { useEffect, useRef, useState } from "react";
import { Circle, Filter, Home, Layers, Maximize2, Minimize2, Pentagon, Ruler, Square, SquareDashed, X, ExternalLink } from "lucide-react";
import type { MapArea } from "../domain/areas";
import { formatDistance } from "../domain/numbers";
import type { UiTextTable } from "../i18n/uiTexts";
import type { DrawMode } from "./areaTools";
import { BASE_LAYERS, type BaseLayerId } from "./tiles";
import type { RadiusOverlay } from "./types";
import { useOverlay } from "../ui/overlay/overlayStore";

interface Props {
  shown: number;
  total: number;
  isFiltered: boolean;
  activeFilterCount: number;
  radiusOverlay: RadiusOverlay | null;
  mapArea: MapArea | null;
  proximityHint: boolean;
  clusteringEnabled: boolean;
  showProximity: boolean;
  drawMode: DrawMode;
  measuring: boolean;
  hasHome: boolean;
  baseLayer: BaseLayerId;
  canFit: boolean;
  isDetached: boolean;
  canToggleDetach: boolean;
  lang: string;
  t: UiTextTable;
  onOpenFilter: () => void;
  onResetFilters: () => void;
  onToggleClustering: () => void;
  onToggleProximity: () => void;
  onStartDraw: (mode: Exclude<DrawMode, "none">) => void;
  onClearArea: () => void;
  onToggleMeasure: () => void;
  onHome: () => void;
  onBaseLayer: (id: BaseLayerId) => void;
  onFit: () => void;
  onToggleDetach: () => void;
}

const LAYER_LABEL: Record<BaseLayerId, "mapLayerOsm" | "mapLayerTopo" | "mapLayerSat" | "mapLayerCycle"> = {
  osm: "mapLayerOsm",
  topo: "mapLayerTopo",
  sat: "mapLayerSat",
  cycle: "mapLayerCycle",
};

function areaBadge(area: MapArea, lang: string, t: UiTextTable): string {
  if (area.kind === "rect") return t.mapAreaBadgeRect;
  if (area.kind === "circle") return t.mapAreaBadgeCircle(formatDistance(area.radiusKm, lang));
  return t.mapAreaBadgePolygon(area.points.length);
}

export function MapToolbar(p: Props) {
  const { t } = p;
  const [menuOpen, setMenuOpen] = useState(false);
  useOverlay(menuOpen);
  const menuRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!menuOpen) return;
    const onDown = (e: MouseEvent) => {
      if (menuRef.current && !menuRef.current.contains(e.target as Node)) setMenuOpen(false);
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [menuOpen]);
  const draw = (mode: Exclude<DrawMode, "none">) => {
    setMenuOpen(false);
    p.onStartDraw(mode);
  };
  return (
    <div className="map-toolbar" data-testid="map-toolbar">
      <span className="map-count-label">{p.isFiltered ? t.mapShowingFiltered(p.shown, p.total) : t.mapShowingAll(p.shown)}</span>
      {p.radiusOverlay && <span className="pill map-radius-pill">{t.mapRadiusActiveBadge(p.radiusOverlay.label)}</span>}
      {p.mapArea && (
        <span className="pill map-area-pill" data-testid="map-area-pill">
          {areaBadge(p.mapArea, p.lang, t)}
          <button type="button" className="icon-btn" title={t.mapDrawClearArea} onClick={p.onClearArea}>
            <X size={12} aria-hidden />
          </button>
        </span>
      )}
      {p.proximityHint && <span className="pill pill-warning">{t.mapProximityZoomHint}</span>}
      <button type="button" className="btn btn-small" onClick={p.onOpenFilter}>
        <Filter size={13} aria-hidden /> {t.filterButton}
        {p.activeFilterCount > 0 && <span className="filter-count-badge">{p.activeFilterCount}</span>}
      </button>
      {p.isFiltered && (
        <button type="button" className="btn btn-small" onClick={p.onResetFilters}>
          {t.mapResetFilters}
        </button>
      )}
      <span className="map-toolbar-spacer" />
      <button type="button" className={`btn btn-small${p.clusteringEnabled ? " is-active" : ""}`} title={t.mapClusterTitle} data-testid="map-cluster-btn" aria-pressed={p.clusteringEnabled} onClick={p.onToggleClustering}>
        {t.mapClusterBtn}
      </button>
      <button type="button" className={`btn btn-small${p.showProximity ? " is-warning" : ""}`} title={t.mapProximityTitle} aria-pressed={p.showProximity} onClick={p.onToggleProximity}>
        {t.mapProximityBtn}
      </button>
      <div className="map-area-menu-anchor" ref={menuRef}>
        <button type="button" className={`btn btn-small${p.drawMode !== "none" ? " is-active" : ""}`} title={t.mapDrawAreaTitle} data-testid="map-area-menu-btn" onClick={() => setMenuOpen((o) => !o)}>
          <SquareDashed size={13} aria-hidden /> {t.mapDrawAreaBtn}
        </button>
        {menuOpen && (
          <div className="map-area-menu" role="menu">
            <button type="button" role="menuitem" data-testid="map-draw-rect" onClick={() => draw("rect")}>
              <Square size={13} aria-hidden /> {t.mapDrawRect}
            </button>
            <button type="button" role="menuitem" onClick={() => draw("circle")}>
              <Circle size={13} aria-hidden /> {t.mapDrawCircle}
            </button>
            <button type="button" role="menuitem" onClick={() => draw("polygon")}>
              <Pentagon size={13} aria-hidden /> {t.mapDrawPolygon}
            </button>
            {p.mapArea && (
              <>
                <hr />
                <button
                  type="button"
                  role="menuitem"
                  onClick={() => {
                    setMenuOpen(false);
                    p.onClearArea();
                  }}
                >
                  <X size={13} aria-hidden /> {t.mapDrawClearArea}
                </button>
              </>
            )}
          </div>
        )}
      </div>
      <button type="button" className={`btn btn-small${p.measuring ? " is-active" : ""}`} title={t.mapMeasureTitle} data-testid="map-measure-btn" onClick={() => { setMenuOpen(false); p.onToggleMeasure(); }}>
        <Ruler size={13} aria-hidden /> {t.mapMeasureBtn}
      </button>
      {p.hasHome && (
        <button type="button" className="btn btn-small" title={t.mapCenterHomeTitle} onClick={p.onHome}>
          <Home size={13} aria-hidden /> {t.mapCenterHomeBtn}
        </button>
      )}
      <span className="map-layer-switch" title={t.mapLayerSwitchTitle}>
        <Layers size={13} aria-hidden />
        {BASE_LAYERS.map((l) => (
          <button key={l.id} type="button" className={`btn btn-small${p.baseLayer === l.id ? " is-active" : ""}`} data-layer={l.id} onClick={() => p.onBaseLayer(l.id)}>
            {t[LAYER_LABEL[l.id]]}
          </button>
        ))}
      </span>
      <button type="button" className="btn btn-small" disabled={!p.canFit} onClick={p.onFit}>
        <Maximize2 size={13} aria-hidden /> {t.mapFitBounds}
      </button>
      {p.canToggleDetach &&
        (p.isDetached ? (
          <button type="button" className="btn btn-small" title={t.mapDockTitle} data-testid="map-dock-btn" onClick={p.onToggleDetach}>
            <Minimize2 size={13} aria-hidden /> {t.mapDockBtn}
          </button>
        ) : (
          <button type="button" className="btn btn-small" title={t.mapDetachTitle} data-testid="map-detach-btn" onClick={p.onToggleDetach}>
            <ExternalLink size={13} aria-hidden /> {t.mapDetachBtn}
          </button>
        ))}
    </div>
  );
}
