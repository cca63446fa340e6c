import { useEffect, useRef } from "react";
import L from "leaflet";
import type { CacheRecord } from "../domain/cacheRecord";
import { baseLayer, tileTemplate } from "../map/tiles";
import { tileServerOrigin } from "../map/tileServer";
import { tourHomeIcon, tourStopIcon } from "../map/icons";
import type { UiTextTable } from "../i18n/uiTexts";
import type { TourLegs, TourPoint } from "./tourMath";

export type TourCache = Pick<CacheRecord, "gcCode" | "name" | "cacheType" | "difficulty" | "terrain" | "lat" | "lon">;

interface Props {
  legs: TourLegs<TourCache>;
  start: TourPoint | null;
  roundTrip: boolean;
  selectedCode: string | null;
  /** Changes whenever the map should fit the tour again. */
  fitKey: string;
  /** Set to a new object to pan to a stop. */
  panTo: TourPoint | null;
  fitRequest: number;
  legText: (km: number) => string;
  t: UiTextTable;
  onSelect: (code: string) => void;
}

const FALLBACK_CENTRE: L.LatLngTuple = [51.1657, 10.4515];

function fit(map: L.Map, points: L.LatLngTuple[]) {
  if (points.length === 1) map.setView(points[0], 14);
  else if (points.length > 1) map.fitBounds(L.latLngBounds(points), { padding: [32, 32], maxZoom: 16 });
}

/** The planner's own small map: made when the dialog opens, removed when it closes. */
export function TourMap(p: Props) {
  const container = useRef<HTMLDivElement>(null);
  const mapRef = useRef<L.Map | null>(null);
  const drawn = useRef<L.LayerGroup | null>(null);
  const latest = useRef(p);
  latest.current = p;

  useEffect(() => {
    if (!container.current) return;
    const { start } = latest.current;
    const map = L.map(container.current, { zoomControl: true }).setView(start ? [start.lat, start.lon] : FALLBACK_CENTRE, 11);
    mapRef.current = map;
    drawn.current = L.layerGroup().addTo(map);
    const osm = baseLayer("osm");
    let layer: L.TileLayer | null = null;
    let alive = true;
    void tileServerOrigin().then((server) => {
      if (alive) layer = L.tileLayer(tileTemplate(osm, server), { maxZoom: osm.maxZoom, attribution: "© OpenStreetMap" }).addTo(map);
    });
    const resize = setTimeout(() => map.invalidateSize(), 60);
    return () => {
      alive = false;
      clearTimeout(resize);
      layer?.remove();
      map.remove();
      mapRef.current = null;
      drawn.current = null;
    };
  }, []);

  const points = (): L.LatLngTuple[] => {
    const { legs, start } = latest.current;
    return [...(start ? [[start.lat, start.lon] as L.LatLngTuple] : []), ...legs.stops.map((s) => [s.cache.lat, s.cache.lon] as L.LatLngTuple)];
  };

  useEffect(() => {
    const group = drawn.current;
    if (!group) return;
    group.clearLayers();
    const { legs, start, roundTrip, selectedCode, t, legText } = p;
    if (start) L.marker([start.lat, start.lon], { icon: tourHomeIcon() }).bindTooltip(t.mapHomeTooltip).addTo(group);
    const line = points();
    if (line.length >= 2) L.polyline(line, { color: "#10b981", weight: 3, opacity: 0.88 }).addTo(group);
    const last = legs.stops[legs.stops.length - 1]?.cache;
    const back = start ?? (legs.stops.length >= 2 ? legs.stops[0].cache : null);
    if (roundTrip && last && back) {
      L.polyline(
        [
          [last.lat, last.lon],
          [back.lat, back.lon],
        ],
        { color: "#38bdf8", weight: 2.5, opacity: 0.8, dashArray: "6 6" },
      ).addTo(group);
    }
    legs.stops.forEach((s, i) => {
      const selected = s.cache.gcCode === selectedCode;
      const tip = `#${i + 1} ${s.cache.gcCode} – ${s.cache.name}${s.legKm !== null ? ` · +${legText(s.legKm)}` : ""}`;
      L.marker([s.cache.lat, s.cache.lon], { icon: tourStopIcon(i + 1, s.cache.cacheType, selected), zIndexOffset: selected ? 1000 : 0 })
        .bindTooltip(tip)
        .on("click", () => latest.current.onSelect(s.cache.gcCode))
        .addTo(group);
    });
  }, [p.legs, p.start, p.roundTrip, p.selectedCode, p.t]);

  useEffect(() => {
    const map = mapRef.current;
    if (!map) return;
    const timer = setTimeout(() => fit(map, points()), 80);
    return () => clearTimeout(timer);
  }, [p.fitKey, p.fitRequest]);

  useEffect(() => {
    if (p.panTo) mapRef.current?.panTo([p.panTo.lat, p.panTo.lon]);
  }, [p.panTo]);

  return <div ref={container} className="tour-map" data-testid="tour-map" />;
}
