// Coordinate texts shared by every view: degrees and decimal minutes (DDM),
// decimal degrees, and a parser that reads either form.

export interface LatLon {
  lat: number;
  lon: number;
}

/** One DDM axis, e.g. "N 47° 30.000"; minutes that round to 60 carry into the degrees. */
export function formatDdmAxis(value: number, positive: string, negative: string, degreeWidth: 2 | 3): string {
  const letter = value >= 0 ? positive : negative;
  const a = Math.abs(value);
  let degrees = Math.floor(a);
  let minutes = Number(((a - degrees) * 60).toFixed(3));
  if (minutes >= 60) {
    degrees += 1;
    minutes = 0;
  }
  return `${letter} ${String(degrees).padStart(degreeWidth, "0")}° ${minutes.toFixed(3).padStart(6, "0")}`;
}

export function formatDdm(lat: number, lon: number): string {
  return `${formatDdmAxis(lat, "N", "S", 2)}  ${formatDdmAxis(lon, "E", "W", 3)}`;
}

export function formatDecimalCoords(lat: number, lon: number): string {
  return `${lat.toFixed(5)}, ${lon.toFixed(5)}`;
}

const MINUTES = String.raw`(\d{1,2}(?:[.,]\d+)?)`;
const DDM_PATTERN = new RegExp(
  String.raw`^([NS])\s*(\d{1,2})\s*[°º]?\s*${MINUTES}\s*['′]?\s*[,;/]?\s*([EW])\s*(\d{1,3})\s*[°º]?\s*${MINUTES}\s*['′]?$`,
  "i",
);
const DECIMAL_PATTERN = /^(-?\d{1,2}(?:\.\d+)?)\s*[,;\s]\s*(-?\d{1,3}(?:\.\d+)?)$/;

function inRange({ lat, lon }: LatLon): boolean {
  return lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180;
}

function axisValue(degrees: string, minutes: string, negative: boolean): number | null {
  const m = Number(minutes.replace(",", "."));
  if (!(m < 60)) return null;
  const v = Number(degrees) + m / 60;
  return negative ? -v : v;
}

function parseDdm(text: string): LatLon | null {
  const match = DDM_PATTERN.exec(text);
  if (!match) return null;
  const [, ns, latDeg, latMin, ew, lonDeg, lonMin] = match;
  const lat = axisValue(latDeg, latMin, ns.toUpperCase() === "S");
  const lon = axisValue(lonDeg, lonMin, ew.toUpperCase() === "W");
  if (lat === null || lon === null) return null;
  const point = { lat, lon };
  return inRange(point) ? point : null;
}

function parseDecimal(text: string): LatLon | null {
  const match = DECIMAL_PATTERN.exec(text);
  if (!match) return null;
  const point = { lat: Number(match[1]), lon: Number(match[2]) };
  return inRange(point) ? point : null;
}

/** Reads DDM ("N 50° 06.654 E 008° 40.926") or a decimal pair ("50.1109, 8.6821"); null otherwise. */
export function parseCoordinates(text: string | null | undefined): LatLon | null {
  const trimmed = (text ?? "").trim();
  if (!trimmed) return null;
  return parseDdm(trimmed) ?? parseDecimal(trimmed);
}
