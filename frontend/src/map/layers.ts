// Drawing the map's layers into their layer groups. The cache circles are one
// layer on the map's one canvas renderer (cacheDots.ts); the few special
// markers are DOM markers.
import L from "leaflet";
import type { CacheRecord } from "../domain/cacheRecord";
import type { MapArea } from "../domain/areas";
import { formatDdm } from "../domain/coordinates";
import type { LatLon } from "../domain/coordinates";
import { formatBearing, formatDistance } from "../domain/numbers";
import type { UiTextTable } from "../i18n/uiTexts";
import type { MeasureSummary } from "./areaTools";
import { flatMarker } from "./flatMarker";
import { cacheMarkerIcon, homeMarkerIcon, measureDotIcon, radiusCenterIcon, spiderCenterIcon, stackBadgeIcon, waypointMarkerIcon } from "./icons";
import { cacheTooltipHtml, PROXIMITY_RADIUS_M, pointTooltipHtml, spiderLayout, stackTooltipHtml, waypointTooltipHtml, type StackGroup } from "./mapMath";
import type { MapWaypoint, PointLatLon, RadiusOverlay } from "./types";

const ABOVE = (y: number): L.TooltipOptions => ({ direction: "top", offset: [0, y] });

/** A badge on every stack of two or more caches (those whose first cache `shown` accepts); gives the number drawn. */
export function drawStackBadges(
  group: L.LayerGroup,
  stacks: Iterable<CacheRecord[]>,
  t: UiTextTable,
  onPick: (c: CacheRecord) => void,
  shown: (c: CacheRecord) => boolean = () => true,
): number {
  let drawn = 0;
  for (const members of stacks) {
    if (members.length < 2) continue;
    const first = members[0];
    if (!shown(first)) continue;
    drawn += 1;
    const badge = flatMarker([first.lat, first.lon], { icon: stackBadgeIcon(members.length), zIndexOffset: 650 });
    badge.bindTooltip(stackTooltipHtml(members, t), { direction: "top", offset: [8, -14] });
    badge.on("click", (e) => {
      L.DomEvent.stopPropagation(e);
      onPick(first);
    });
    badge.addTo(group);
  }
  return drawn;
}

export function drawSelectedMarker(group: L.LayerGroup, cache: CacheRecord, onPick: (c: CacheRecord) => void) {
  const m = L.marker([cache.lat, cache.lon], { icon: cacheMarkerIcon(cache, true), zIndexOffset: 1000 });
  m.bindTooltip(cacheTooltipHtml(cache), ABOVE(-14));
  m.on("click", (e) => {
    L.DomEvent.stopPropagation(e);
    onPick(cache);
  });
  m.addTo(group);
}

export function drawSpider(map: L.Map, group: L.LayerGroup, stack: StackGroup<CacheRecord>, selectedCode: string | null, onSelect: (code: string) => void) {
  const centre = L.latLng(stack.centerLat, stack.centerLon);
  const origin = map.latLngToLayerPoint(centre);
  L.marker(centre, { icon: spiderCenterIcon(), zIndexOffset: 1020, interactive: false }).addTo(group);
  const offsets = spiderLayout(stack.caches.length);
  stack.caches.forEach((cache, i) => {
    const at = map.layerPointToLatLng(origin.add(L.point(offsets[i].x, offsets[i].y)));
    const selected = cache.gcCode === selectedCode;
    L.polyline([centre, at], selected
      ? { color: "#38bdf8", weight: 2.2, opacity: 0.95, interactive: false }
      : { color: "#94a3b8", weight: 1.5, dashArray: "4 4", opacity: 0.85, interactive: false }).addTo(group);
    const m = L.marker(at, { icon: cacheMarkerIcon(cache, selected), zIndexOffset: selected ? 1200 : 1100 });
    m.bindTooltip(cacheTooltipHtml(cache), ABOVE(-10));
    m.on("click", (e) => {
      L.DomEvent.stopPropagation(e);
      onSelect(cache.gcCode);
    });
    m.addTo(group);
  });
}

export function drawWaypoints(group: L.LayerGroup, cache: CacheRecord, waypoints: MapWaypoint[]) {
  for (const wp of waypoints) {
    if (!Number.isFinite(wp.lat) || !Number.isFinite(wp.lon)) continue;
    L.polyline([[cache.lat, cache.lon], [wp.lat, wp.lon]], { color: "#60a5fa", weight: 1.5, dashArray: "5 5", opacity: 0.85, interactive: false }).addTo(group);
    const m = L.marker([wp.lat, wp.lon], { icon: waypointMarkerIcon(wp), zIndexOffset: 900 });
    m.bindTooltip(waypointTooltipHtml(wp), ABOVE(-10));
    m.addTo(group);
  }
}

export function drawProximityCircle(group: L.LayerGroup, at: LatLon, color: string, renderer: L.Renderer) {
  L.circle([at.lat, at.lon], { renderer, radius: PROXIMITY_RADIUS_M, color, weight: 1.25, dashArray: "4 4", fillOpacity: 0.08, interactive: false }).addTo(group);
}

export function drawAreaOverlay(group: L.LayerGroup, area: MapArea, renderer: L.Renderer) {
  const style: L.PathOptions = { renderer, color: "#10b981", weight: 2, dashArray: "6 4", fillOpacity: 0.09, interactive: false };
  if (area.kind === "rect") L.rectangle([[area.south, area.west], [area.north, area.east]], style).addTo(group);
  else if (area.kind === "circle") L.circle([area.lat, area.lon], { ...style, radius: area.radiusKm * 1000 }).addTo(group);
  else if (area.points.length >= 3) L.polygon(area.points.map((p) => [p.lat, p.lon] as [number, number]), style).addTo(group);
}

export function drawRadiusAndHome(group: L.LayerGroup, overlay: RadiusOverlay | null, home: PointLatLon | null, renderer: L.Renderer, t: UiTextTable) {
  if (overlay) {
    const at: L.LatLngExpression = [overlay.lat, overlay.lon];
    if (overlay.maxKm !== null && overlay.maxKm > 0)
      L.circle(at, { renderer, radius: overlay.maxKm * 1000, color: "#38bdf8", weight: 2, dashArray: "6 6", fillOpacity: 0.08, interactive: false }).addTo(group);
    if (overlay.minKm !== null && overlay.minKm > 0)
      L.circle(at, { renderer, radius: overlay.minKm * 1000, color: "#f59e0b", weight: 1.5, dashArray: "4 4", fillOpacity: 0.05, interactive: false }).addTo(group);
    if (overlay.isCustom) {
      L.marker(at, { icon: radiusCenterIcon(), zIndexOffset: 750 })
        .bindTooltip(pointTooltipHtml(t.mapRadiusCenterTooltip, formatDdm(overlay.lat, overlay.lon)), ABOVE(-12))
        .addTo(group);
    }
  }
  if (home) {
    L.marker([home.lat, home.lon], { icon: homeMarkerIcon(), zIndexOffset: 800 })
      .bindTooltip(pointTooltipHtml(t.mapHomeTooltip, formatDdm(home.lat, home.lon)), ABOVE(-14))
      .addTo(group);
  }
}

export function drawMeasure(group: L.LayerGroup, points: LatLon[], summary: MeasureSummary, lang: string) {
  if (points.length >= 2) {
    L.polyline(points.map((p) => [p.lat, p.lon] as [number, number]), { color: "#f59e0b", weight: 2.5, dashArray: "6 5", opacity: 0.95, interactive: false }).addTo(group);
  }
  for (const seg of summary.segments) {
    L.tooltip({ permanent: true, direction: "center", className: "gc-measure-seg-tooltip" })
      .setLatLng([seg.mid.lat, seg.mid.lon])
      .setContent(`${formatDistance(seg.km, lang)} · ${formatBearing(seg.bearing, lang)}`)
      .addTo(group);
  }
  for (const p of points) L.marker([p.lat, p.lon], { icon: measureDotIcon(), zIndexOffset: 1150, interactive: false }).addTo(group);
}
