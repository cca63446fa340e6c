// The tour's legs, its length, the optimisation of its order (nearest
// neighbour, then 2-opt) and the texts of its duration and file name.
import { haversineKm, initialBearing } from "../domain/geo";

export interface TourPoint {
  lat: number;
  lon: number;
}

export interface TourStop<T extends TourPoint> {
  cache: T;
  legKm: number | null;
  bearingDeg: number | null;
  cumulativeKm: number;
}

export interface TourLegs<T extends TourPoint> {
  stops: Array<TourStop<T>>;
  returnLegKm: number | null;
  returnBearingDeg: number | null;
  totalKm: number;
  walkMinutes: number;
}

const dist = (a: TourPoint, b: TourPoint) => haversineKm(a.lat, a.lon, b.lat, b.lon);

/** Where a round trip returns to: the start point, else the first stop when there are two or more. */
function returnTarget<T extends TourPoint>(stops: readonly T[], start: TourPoint | null): TourPoint | null {
  if (stops.length === 0) return null;
  if (start) return start;
  return stops.length >= 2 ? stops[0] : null;
}

export function tourLegs<T extends TourPoint>(stops: readonly T[], start: TourPoint | null, roundTrip: boolean): TourLegs<T> {
  let total = 0;
  const out: Array<TourStop<T>> = stops.map((cache, i) => {
    const from = i === 0 ? start : stops[i - 1];
    const legKm = from ? dist(from, cache) : null;
    if (legKm !== null) total += legKm;
    return { cache, legKm, bearingDeg: from ? initialBearing(from.lat, from.lon, cache.lat, cache.lon) : null, cumulativeKm: total };
  });
  let returnLegKm: number | null = null;
  let returnBearingDeg: number | null = null;
  const back = roundTrip ? returnTarget(stops, start) : null;
  if (back) {
    const last = stops[stops.length - 1];
    returnLegKm = dist(last, back);
    returnBearingDeg = initialBearing(last.lat, last.lon, back.lat, back.lon);
    total += returnLegKm;
  }
  return { stops: out, returnLegKm, returnBearingDeg, totalKm: total, walkMinutes: Math.round(((total * 1.25) / 4.5) * 60) };
}

export function tourLengthKm(stops: readonly TourPoint[], start: TourPoint | null, roundTrip: boolean): number {
  let total = 0;
  stops.forEach((s, i) => {
    const from = i === 0 ? start : stops[i - 1];
    if (from) total += dist(from, s);
  });
  const back = roundTrip ? returnTarget(stops, start) : null;
  if (back) total += dist(stops[stops.length - 1], back);
  return total;
}

export interface OptimizeOptions {
  startPoint: TourPoint | null;
  roundTrip: boolean;
  keepFirstFixed: boolean;
}

export interface OptimizedTour<T> {
  stops: T[];
  beforeKm: number;
  afterKm: number;
  savedKm: number;
}

function nearestIndex(from: TourPoint, pool: readonly TourPoint[]): number {
  let best = 0;
  let bestKm = Infinity;
  pool.forEach((p, i) => {
    const d = dist(from, p);
    if (d < bestKm) {
      bestKm = d;
      best = i;
    }
  });
  return best;
}

function nearestNeighbour<T extends TourPoint>(stops: readonly T[], o: OptimizeOptions): T[] {
  const pool = [...stops];
  const firstIndex = o.keepFirstFixed || !o.startPoint ? 0 : nearestIndex(o.startPoint, pool);
  const order = pool.splice(firstIndex, 1);
  while (pool.length > 0) order.push(pool.splice(nearestIndex(order[order.length - 1], pool), 1)[0]);
  return order;
}

const MAX_PASSES = 40;

function twoOpt<T extends TourPoint>(order: T[], o: OptimizeOptions): void {
  const c = order.length;
  const first = o.keepFirstFixed ? 1 : 0;
  const before = (i: number): TourPoint | null => {
    if (i > 0) return order[i - 1];
    if (o.startPoint) return o.startPoint;
    return o.roundTrip ? order[c - 1] : null;
  };
  const after = (j: number): TourPoint | null => {
    if (j < c - 1) return order[j + 1];
    if (!o.roundTrip) return null;
    return o.startPoint ?? order[0];
  };
  const cost = (a: TourPoint | null, b: TourPoint) => (a ? dist(a, b) : 0);
  for (let pass = 0; pass < MAX_PASSES; pass++) {
    let changed = false;
    for (let i = first; i < c - 1; i++) {
      for (let j = i + 1; j < c; j++) {
        if (i === 0 && j === c - 1 && !o.startPoint) continue; // the whole order reversed is the same tour
        const b = before(i);
        const a = after(j);
        const current = cost(b, order[i]) + cost(a, order[j]);
        const next = cost(b, order[j]) + cost(a, order[i]);
        if (next + 1e-6 < current) {
          for (let l = i, r = j; l < r; l++, r--) [order[l], order[r]] = [order[r], order[l]];
          changed = true;
        }
      }
    }
    if (!changed) break;
  }
}

export function optimizeTour<T extends TourPoint>(stops: readonly T[], o: OptimizeOptions): OptimizedTour<T> {
  const beforeKm = tourLengthKm(stops, o.startPoint, o.roundTrip);
  if (stops.length <= 2) return { stops: [...stops], beforeKm, afterKm: beforeKm, savedKm: 0 };
  const order = nearestNeighbour(stops, o);
  if (order.length >= 4 && order.length <= 400) twoOpt(order, o);
  const afterKm = tourLengthKm(order, o.startPoint, o.roundTrip);
  return { stops: order, beforeKm, afterKm, savedKm: Math.max(0, beforeKm - afterKm) };
}

export function formatDuration(minutes: number, lang: string): string {
  if (!Number.isFinite(minutes) || minutes <= 0) return "< 1 min";
  const total = Math.round(minutes);
  if (total < 60) return `${total} min`;
  const h = Math.floor(total / 60);
  const m = total % 60;
  return lang === "de" ? `${h} Std. ${m} min` : `${h}h ${m}m`;
}

/** A file name from the tour name: forbidden characters and white space become single "_". */
export function tourFileBaseName(name: string): string {
  const base = name
    .trim()
    .replace(/[<>:"/\\|?*]+/g, "_")
    .replace(/\s+/g, "_")
    .replace(/_+/g, "_");
  return base === "" ? "geocaching_tour" : base;
}

/** The tour when the planner opens with the table's checked codes. */
export function openingTourCodes(checked: readonly string[], tour: readonly string[], filteredCodes: readonly string[]): string[] {
  if (checked.length === 1) return tour.includes(checked[0]) ? [...tour] : [...tour, checked[0]];
  if (checked.length >= 2) return [...checked];
  if (tour.length > 0) return [...tour];
  return filteredCodes.slice(0, 50);
}

export const FILTER_LOAD_LIMIT = 200;
export const ADD_SEARCH_LIMIT = 12;
