// The map's arithmetic that needs no map: stacks of caches at one spot, the
// fan-out layout, cluster looks, zoom rules, tooltip texts and the found date.
import type { CacheRecord } from "../domain/cacheRecord";
import { compareText } from "../domain/collation";
import { hasMapCoords } from "../domain/location";
import { formatRating } from "../domain/numbers";

export const DEFAULT_CENTER: [number, number] = [51.1657, 10.4515];
export const DEFAULT_ZOOM = 6;
export const PICK_RADIUS_PX = 14;
export const PROXIMITY_MIN_ZOOM = 12;
export const CLUSTER_MAX_ZOOM = 14;
export const CLUSTER_CELL_PX = 56;
export const SINGLE_FIT_ZOOM = 14;
export const PROXIMITY_RADIUS_M = 161;

export interface ScreenOffset {
  x: number;
  y: number;
}

/** Caches within one step of 1/50000 degree (about 2.2 m of latitude) share a key. */
export function stackKey(lat: number, lon: number): string {
  return `${Math.round(lat * 50000)},${Math.round(lon * 50000)}`;
}

/** Located caches grouped by their stack key, each group in list order. */
export function buildStacks<T extends { lat: number; lon: number }>(caches: readonly T[]): Map<string, T[]> {
  const stacks = new Map<string, T[]>();
  for (const c of caches) {
    if (!hasMapCoords(c)) continue;
    const key = stackKey(c.lat, c.lon);
    const members = stacks.get(key);
    if (members) members.push(c);
    else stacks.set(key, [c]);
  }
  return stacks;
}

/** Pixel offsets of a fanned-out group: a circle up to 8 members, a spiral beyond. */
export function spiderLayout(n: number): ScreenOffset[] {
  const out: ScreenOffset[] = [];
  if (n <= 8) {
    const radius = Math.max(30, 14 + 3.5 * n);
    for (let i = 0; i < n; i++) {
      const angle = ((-90 + (360 * i) / n) * Math.PI) / 180;
      out.push({ x: radius * Math.cos(angle), y: radius * Math.sin(angle) });
    }
    return out;
  }
  let angle = -Math.PI / 2;
  for (let i = 0; i < n; i++) {
    const radius = 26 + 4.5 * (angle + Math.PI / 2);
    out.push({ x: radius * Math.cos(angle), y: radius * Math.sin(angle) });
    angle += 28 / radius;
  }
  return out;
}

export interface ClusterLook {
  size: 32 | 38 | 44;
  sizeClass: "sm" | "md" | "lg";
  label: string;
}

export function clusterLook(count: number): ClusterLook {
  const label = count >= 1000 ? `${(count / 1000).toFixed(1)}k` : String(count);
  if (count >= 100) return { size: 44, sizeClass: "lg", label };
  if (count >= 20) return { size: 38, sizeClass: "md", label };
  return { size: 32, sizeClass: "sm", label };
}

export function stackBadgeLabel(count: number): string {
  return count > 99 ? "99+" : String(count);
}

export const focusZoom = (current: number) => Math.max(current, 15);
export const homeZoom = (current: number) => Math.max(current, 12);
export const clusterFlyZoom = (current: number) => Math.max(current + 2, 16);

/** "2023-05-01T10:30:00+02:00" → "2023-05-01 10:30:00"; "–" without a date. */
export function formatFoundDate(raw: string | null | undefined): string {
  if (!raw) return "–";
  return raw.replace("T", " ").replace(/(?:[zZ]|[+-]\d{2}:?\d{2})$/, "");
}

const HTML_ESCAPES: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };

/** Text made safe for tooltip HTML: it shows as written and never becomes markup. */
export function escapeTooltipHtml(text: string | null | undefined): string {
  return String(text ?? "").replace(/[&<>"']/g, (ch) => HTML_ESCAPES[ch]);
}

function tooltipLine(code: string, name: string): string {
  return `<strong>${escapeTooltipHtml(code)}</strong> · ${escapeTooltipHtml(name)}`;
}

export function cacheTooltipHtml(cache: Pick<CacheRecord, "gcCode" | "name" | "difficulty" | "terrain">): string {
  const dt = `(${formatRating(cache.difficulty)}/${formatRating(cache.terrain)})`;
  return `${tooltipLine(cache.gcCode, cache.name)} <span class="gc-tooltip-dim">${escapeTooltipHtml(dt)}</span>`;
}

export function waypointTooltipHtml(wp: { code: string; name: string; waypointType: string }): string {
  return `${tooltipLine(wp.code, wp.name)} <span class="gc-tooltip-dim">(${escapeTooltipHtml(wp.waypointType)})</span>`;
}

export interface StackTooltipTexts {
  mapStackTooltipHeader: (n: number) => string;
  mapStackMore: (n: number) => string;
  mapStackTooltipHint: string;
}

export function stackTooltipHtml(members: ReadonlyArray<Pick<CacheRecord, "gcCode" | "name">>, t: StackTooltipTexts): string {
  const lines = [`<strong>${escapeTooltipHtml(t.mapStackTooltipHeader(members.length))}</strong>`];
  for (const m of members.slice(0, 6)) lines.push(tooltipLine(m.gcCode, m.name));
  if (members.length > 6) lines.push(escapeTooltipHtml(t.mapStackMore(members.length - 6)));
  lines.push(`<span class="gc-tooltip-dim">${escapeTooltipHtml(t.mapStackTooltipHint)}</span>`);
  return lines.join("<br/>");
}

/** A point tooltip: bold title, then a coordinate line. */
export function pointTooltipHtml(title: string, coords: string): string {
  return `<strong>${escapeTooltipHtml(title)}</strong><br/>${escapeTooltipHtml(coords)}`;
}

/**
 * The caches a click on `target` gathers: those sharing its stack key and
 * those drawn within the pick radius of it on screen.
 */
export function gatherPick<T extends Pick<CacheRecord, "gcCode" | "lat" | "lon">>(
  target: T,
  caches: readonly T[],
  toScreen: (lat: number, lon: number) => ScreenOffset,
): T[] {
  const key = stackKey(target.lat, target.lon);
  const p = toScreen(target.lat, target.lon);
  return caches.filter((c) => {
    if (!Number.isFinite(c.lat) || !Number.isFinite(c.lon)) return false;
    if (stackKey(c.lat, c.lon) === key) return true;
    const q = toScreen(c.lat, c.lon);
    return Math.hypot(q.x - p.x, q.y - p.y) <= PICK_RADIUS_PX;
  });
}

export interface StackGroup<T> {
  centerLat: number;
  centerLon: number;
  caches: T[];
}

/** The members of a stack in order: by GC code in the user's collation. */
export const byGcCode = (a: Pick<CacheRecord, "gcCode">, b: Pick<CacheRecord, "gcCode">): number => compareText(a.gcCode, b.gcCode);

export function makeStackGroup<T extends Pick<CacheRecord, "gcCode" | "lat" | "lon">>(members: T[]): StackGroup<T> {
  const caches = [...members].sort(byGcCode);
  return {
    centerLat: caches.reduce((s, c) => s + c.lat, 0) / caches.length,
    centerLon: caches.reduce((s, c) => s + c.lon, 0) / caches.length,
    caches,
  };
}

/** Whether a cache gets a 161-m circle: physical, not archived. */
export function wantsProximityCircle(cache: Pick<CacheRecord, "archived" | "cacheType">, isPhysical: (type: string) => boolean): boolean {
  return !cache.archived && isPhysical(cache.cacheType);
}

const NO_CIRCLE_WAYPOINT = ["parking", "trailhead", "reference"];

export function waypointWantsProximityCircle(waypointType: string): boolean {
  const lower = waypointType.toLowerCase();
  return !NO_CIRCLE_WAYPOINT.some((w) => lower.includes(w));
}

/** Two letters of the waypoint prefix for its marker; "WP" without a prefix. */
export function waypointMarkerLabel(prefix: string | null | undefined): string {
  const p = (prefix ?? "").trim();
  return p === "" ? "WP" : p.slice(0, 2).toUpperCase();
}
