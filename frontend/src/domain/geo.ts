// Great-circle distance and initial bearing on the mean earth sphere.

export const EARTH_RADIUS_KM = 6371.0088;

const toRad = (deg: number) => (deg * Math.PI) / 180;

export function haversineKm(lat1: number, lon1: number, lat2: number, lon2: number): number {
  const p1 = toRad(lat1);
  const p2 = toRad(lat2);
  const dp = p2 - p1;
  const dl = toRad(lon2 - lon1);
  const a = Math.sin(dp / 2) ** 2 + Math.cos(p1) * Math.cos(p2) * Math.sin(dl / 2) ** 2;
  return EARTH_RADIUS_KM * 2 * Math.atan2(Math.sqrt(a), Math.sqrt(Math.max(0, 1 - a)));
}

/** Initial bearing from the first point to the second, in [0, 360). */
export function initialBearing(lat1: number, lon1: number, lat2: number, lon2: number): number {
  const p1 = toRad(lat1);
  const p2 = toRad(lat2);
  const dl = toRad(lon2 - lon1);
  const theta = Math.atan2(Math.sin(dl) * Math.cos(p2), Math.cos(p1) * Math.sin(p2) - Math.sin(p1) * Math.cos(p2) * Math.cos(dl));
  return ((theta * 180) / Math.PI + 360) % 360;
}

const COMPASS_DE = ["N", "NO", "O", "SO", "S", "SW", "W", "NW"];
const COMPASS_EN = ["N", "NE", "E", "SE", "S", "SW", "W", "NW"];

/** One of the eight compass names; 22.5° already counts as the second. */
export function compassPoint(degrees: number, lang: string): string {
  const normal = ((degrees % 360) + 360) % 360;
  const index = Math.floor(normal / 45 + 0.5) % 8;
  return (lang === "de" ? COMPASS_DE : COMPASS_EN)[index];
}
