// The area drawing and measuring tools on a live map: mouse handling, the
// previews and the Escape/Enter keys. The tool state itself is `toolReducer`'s.
import { useEffect, useReducer, useRef, type RefObject } from "react";
import L from "leaflet";
import type { MapArea } from "../domain/areas";
import type { LatLon } from "../domain/coordinates";
import { haversineKm } from "../domain/geo";
import { formatDistance } from "../domain/numbers";
import { IDLE_TOOLS, circleFromDrag, circlePreviewRadiusM, isBusy, polygonFromPoints, rectFromDrag, toolReducer } from "./areaTools";

const PREVIEW: L.PathOptions = { color: "#10b981", weight: 2, dashArray: "5 5", fillOpacity: 0.14, interactive: false };
const toLatLon = (ll: L.LatLng): LatLon => ({ lat: ll.lat, lon: ll.lng });

interface Options {
  mapRef: RefObject<L.Map | null>;
  previewRef: RefObject<L.LayerGroup | null>;
  mapVersion: number;
  lang: string;
  onSetMapArea: (area: MapArea | null) => void;
  onToolStart: () => void;
}

export function useMapTools({ mapRef, previewRef, mapVersion, lang, onSetMapArea, onToolStart }: Options) {
  const [tools, dispatch] = useReducer(toolReducer, IDLE_TOOLS);
  const busy = isBusy(tools);
  // The handlers registered per mode always reach the host's current callback.
  const setArea = useRef(onSetMapArea);
  setArea.current = onSetMapArea;

  const finishPolygon = (points: LatLon[]) => {
    const area = polygonFromPoints(points);
    if (!area) return;
    setArea.current(area);
    dispatch({ type: "end-draw" });
  };

  // Rectangle and circle: drag with map dragging off.
  useEffect(() => {
    const map = mapRef.current;
    const preview = previewRef.current;
    if (!map || !preview || (tools.drawMode !== "rect" && tools.drawMode !== "circle")) return;
    const mode = tools.drawMode;
    map.dragging.disable();
    let start: L.LatLng | null = null;
    const onDown = (e: L.LeafletMouseEvent) => {
      start = e.latlng;
    };
    const onMove = (e: L.LeafletMouseEvent) => {
      if (!start) return;
      preview.clearLayers();
      if (mode === "rect") {
        L.rectangle(L.latLngBounds(start, e.latlng), PREVIEW).addTo(preview);
      } else {
        const radius = circlePreviewRadiusM(toLatLon(start), toLatLon(e.latlng));
        L.circle(start, { ...PREVIEW, radius })
          .bindTooltip(formatDistance(haversineKm(start.lat, start.lng, e.latlng.lat, e.latlng.lng), lang), { permanent: true, direction: "center" })
          .addTo(preview);
      }
    };
    const onUp = (e: L.LeafletMouseEvent) => {
      if (!start) return;
      const area = mode === "rect" ? rectFromDrag(toLatLon(start), toLatLon(e.latlng)) : circleFromDrag(toLatLon(start), toLatLon(e.latlng));
      start = null;
      preview.clearLayers();
      if (area) setArea.current(area);
      dispatch({ type: "end-draw" });
    };
    map.on("mousedown", onDown);
    map.on("mousemove", onMove);
    map.on("mouseup", onUp);
    return () => {
      map.off("mousedown", onDown);
      map.off("mousemove", onMove);
      map.off("mouseup", onUp);
      map.dragging.enable();
      preview.clearLayers();
    };
  }, [tools.drawMode, mapVersion, lang]);

  // Polygon: clicks add points, double click finishes; double-click zoom is off.
  useEffect(() => {
    const map = mapRef.current;
    const preview = previewRef.current;
    if (!map || !preview || tools.drawMode !== "polygon") return;
    map.doubleClickZoom.disable();
    const pts = tools.polygonPoints.map((p) => L.latLng(p.lat, p.lon));
    const redraw = (pointer: L.LatLng | null) => {
      preview.clearLayers();
      if (pts.length >= 3) L.polygon(pts, { ...PREVIEW, weight: 1.5, fillOpacity: 0.12 }).addTo(preview);
      if (pts.length >= 2) L.polyline(pts, { ...PREVIEW, dashArray: "5 4", fill: false }).addTo(preview);
      if (pointer && pts.length > 0)
        L.polyline([pts[pts.length - 1], pointer], { color: "#10b981", weight: 1.5, dashArray: "3 5", opacity: 0.75, interactive: false }).addTo(preview);
      for (const p of pts) L.circleMarker(p, { radius: 4.5, color: "#ffffff", weight: 1.5, fillColor: "#10b981", fillOpacity: 1, interactive: false }).addTo(preview);
    };
    redraw(null);
    const onClick = (e: L.LeafletMouseEvent) => dispatch({ type: "polygon-point", point: toLatLon(e.latlng) });
    const onDbl = (e: L.LeafletMouseEvent) => {
      L.DomEvent.stop(e);
      finishPolygon(tools.polygonPoints);
    };
    const onMove = (e: L.LeafletMouseEvent) => redraw(e.latlng);
    map.on("click", onClick);
    map.on("dblclick", onDbl);
    map.on("mousemove", onMove);
    return () => {
      map.off("click", onClick);
      map.off("dblclick", onDbl);
      map.off("mousemove", onMove);
      map.doubleClickZoom.enable();
      preview.clearLayers();
    };
  }, [tools.drawMode, tools.polygonPoints, mapVersion]);

  // Measuring: each click adds a point.
  useEffect(() => {
    const map = mapRef.current;
    if (!map || !tools.measuring) return;
    const onClick = (e: L.LeafletMouseEvent) => dispatch({ type: "measure-point", point: toLatLon(e.latlng) });
    map.on("click", onClick);
    return () => void map.off("click", onClick);
  }, [tools.measuring, mapVersion, mapRef]);

  // Escape ends both tools; Enter finishes a polygon of three or more points.
  useEffect(() => {
    if (!busy) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") dispatch({ type: "escape" });
      else if (e.key === "Enter" && tools.drawMode === "polygon") finishPolygon(tools.polygonPoints);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [busy, tools.drawMode, tools.polygonPoints]);

  return {
    tools,
    busy,
    startDraw: (mode: "rect" | "circle" | "polygon") => {
      onToolStart();
      dispatch({ type: "start-draw", mode });
    },
    toggleMeasure: () => {
      onToolStart();
      dispatch({ type: "toggle-measure" });
    },
    cancelDraw: () => dispatch({ type: "end-draw" }),
    undoPolygon: () => dispatch({ type: "polygon-undo" }),
    finishPolygon: () => finishPolygon(tools.polygonPoints),
    undoMeasure: () => dispatch({ type: "measure-undo" }),
    clearMeasure: () => dispatch({ type: "measure-clear" }),
    closeMeasure: () => dispatch({ type: "escape" }),
  };
}
