// The looks of one cache's circle on the canvas (halo, body, the archived
// inner dot), and their painting into a small picture that the cache layer
// stamps at every cache. The painting follows Leaflet's canvas renderer step
// by step (radius rounded, fill, then the stroke with its dash), so a stamp
// shows what three Leaflet circle markers at that pixel would show.
import L from "leaflet";
import type { CacheRecord } from "../domain/cacheRecord";
import { cacheTypeBadge } from "../domain/cacheTypes";

export type CircleLooks = Pick<CacheRecord, "cacheType" | "archived" | "available" | "found">;

export interface CircleStyle {
  options: L.CircleMarkerOptions;
  /** Whether a click or hover on it reaches the cache (the body only). */
  interactive: boolean;
}

/** Halo, body and (archived) inner dot of a cache, bottom first. */
export function cacheCircleStyles(cache: CircleLooks): CircleStyle[] {
  const color = cacheTypeBadge(cache.cacheType).hex;
  const disabled = !cache.available && !cache.archived;
  const body: L.CircleMarkerOptions = cache.archived
    ? { fillColor: "#1e293b", fillOpacity: 0.96, color: "#ef4444", weight: 2.5 }
    : disabled
      ? { fillColor: color, fillOpacity: 0.9, color: cache.found ? "#fbbf24" : "#f59e0b", weight: 2.5, dashArray: "4, 3" }
      : { fillColor: color, fillOpacity: 1, color: cache.found ? "#fbbf24" : "#ffffff", weight: cache.found ? 2.5 : 2 };
  const styles: CircleStyle[] = [
    { options: { radius: 9.5, stroke: false, fillColor: "#0f172a", fillOpacity: 0.92 }, interactive: false },
    { options: { radius: 7.5, opacity: 1, ...body }, interactive: true },
  ];
  if (cache.archived) styles.push({ options: { radius: 3.2, stroke: false, fillColor: color, fillOpacity: 1 }, interactive: false });
  return styles;
}

/** One key per distinct look: caches with the same key get the same stamp. */
export function circleLooksKey(cache: CircleLooks): string {
  const state = cache.archived ? "a" : !cache.available ? "d" : "n";
  return `${state}${cache.found ? "f" : ""}|${cacheTypeBadge(cache.cacheType).hex}`;
}

/** How far from the centre a click still hits the body (Leaflet's radius plus half the stroke). */
export function bodyHitRadius(cache: CircleLooks): number {
  const body = cacheCircleStyles(cache).find((s) => s.interactive)!.options;
  return (body.radius ?? 10) + (body.stroke === false ? 0 : (body.weight ?? 3) / 2);
}

/** Half the stamp's edge in CSS pixels: room for the halo and the body's stroke with their soft edges. */
export const STAMP_HALF = 12;

/** Leaflet's own defaults for a circle marker, read through its option chain. */
const circleDefaults = (L.CircleMarker.prototype as unknown as { options: L.CircleMarkerOptions }).options;

function dashOf(dashArray: L.PathOptions["dashArray"]): number[] {
  if (typeof dashArray !== "string") return dashArray ?? [];
  const parts = dashArray.split(/[, ]+/).map(Number);
  return parts.some(Number.isNaN) ? [] : parts;
}

/** Paints circles centred on (x, y) the way Leaflet's canvas renderer paints circle markers. */
export function paintCircles(ctx: CanvasRenderingContext2D, x: number, y: number, styles: readonly CircleStyle[]) {
  for (const style of styles) {
    const o = Object.assign(Object.create(circleDefaults) as L.CircleMarkerOptions, style.options);
    const r = Math.max(Math.round(o.radius ?? 10), 1);
    ctx.beginPath();
    ctx.arc(x, y, r, 0, Math.PI * 2, false);
    if (o.fill) {
      ctx.globalAlpha = o.fillOpacity ?? 0.2;
      ctx.fillStyle = o.fillColor || o.color || "";
      ctx.fill((o.fillRule as CanvasFillRule | undefined) || "evenodd");
    }
    if (o.stroke && o.weight !== 0) {
      ctx.setLineDash(dashOf(o.dashArray));
      ctx.globalAlpha = o.opacity ?? 1;
      ctx.lineWidth = o.weight ?? 3;
      ctx.strokeStyle = o.color ?? "";
      ctx.lineCap = (o.lineCap ?? "round") as CanvasLineCap;
      ctx.lineJoin = (o.lineJoin ?? "round") as CanvasLineJoin;
      ctx.stroke();
    }
  }
}

/** A stamp of a cache's circles: a canvas of 2 × STAMP_HALF CSS pixels at the screen's pixel ratio. */
export function makeStamp(cache: CircleLooks, pixelRatio: number): HTMLCanvasElement {
  const stamp = document.createElement("canvas");
  stamp.width = stamp.height = 2 * STAMP_HALF * pixelRatio;
  const ctx = stamp.getContext("2d");
  if (ctx) {
    if (pixelRatio !== 1) ctx.scale(pixelRatio, pixelRatio);
    paintCircles(ctx, STAMP_HALF, STAMP_HALF, cacheCircleStyles(cache));
  }
  return stamp;
}
