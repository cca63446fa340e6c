// The waypoint a saved projection becomes. Its code is "P", two digits and the
// cache's code without "GC"; the digits start from the clock and move on to the
// next free pair among the cache's waypoints, so an earlier projection is never
// silently replaced.

import type { SaveWaypointRequest } from "../domain/waypoints";

/** A projection is always a new waypoint, with its computation as the comment and no link. */
export type ProjectionWaypointRequest = SaveWaypointRequest & { originalCode: null; comment: string; url: null };

const codeTail = (gcCode: string) => gcCode.replace(/^gc/i, "");

/** The first free "P{dd}" from `startDigits` on, wrapping through 00–99; null when all are taken. */
export function freeProjectionPrefix(gcCode: string, startDigits: number, existingCodes: readonly string[]): string | null {
  const taken = new Set(existingCodes.map((c) => c.toUpperCase()));
  const tail = codeTail(gcCode).toUpperCase();
  for (let k = 0; k < 100; k++) {
    const prefix = `P${String((startDigits + k) % 100).padStart(2, "0")}`;
    if (!taken.has(`${prefix}${tail}`)) return prefix;
  }
  return null;
}

export interface ProjectionInput {
  gcCode: string;
  prefix: string;
  nameDefault: string;
  startText: string;
  distanceText: string;
  unit: "m" | "km";
  bearingText: string;
  lat: number;
  lon: number;
}

export function projectionWaypointRequest(p: ProjectionInput): ProjectionWaypointRequest {
  return {
    originalCode: null,
    code: `${p.prefix}${codeTail(p.gcCode)}`,
    parentGcCode: p.gcCode,
    prefix: p.prefix,
    name: `${p.nameDefault} (${p.distanceText} ${p.unit} / ${p.bearingText}°)`,
    waypointType: "Reference Point",
    lat: p.lat,
    lon: p.lon,
    comment: `${p.startText.trim()} → ${p.distanceText} ${p.unit} @ ${p.bearingText}°`,
    url: null,
  };
}

/** A number as typed, a decimal comma allowed; null when it is none. */
export function typedNumber(text: string): number | null {
  const t = text.trim().replace(",", ".");
  if (t === "") return null;
  const n = Number(t);
  return Number.isFinite(n) ? n : null;
}
