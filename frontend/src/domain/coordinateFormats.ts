// The coordinate notations beside DDM and decimal degrees: degrees, minutes and
// seconds; UTM on WGS84; reading any of the four; and projecting a waypoint.
import { parseCoordinates, type LatLon } from "./coordinates";

const DEG = Math.PI / 180;

/** One DMS axis, e.g. "N 50° 06' 39.2\""; seconds that round to 60.0 carry into the minutes. */
export function formatDmsCoordinate(value: number, positive: string, negative: string, degreeWidth: 2 | 3): string {
  const letter = value >= 0 ? positive : negative;
  const a = Math.abs(value);
  let degrees = Math.floor(a);
  const m = (a - degrees) * 60;
  let minutes = Math.floor(m);
  let seconds = (m - minutes) * 60;
  if (seconds >= 59.95) {
    seconds = 0;
    minutes += 1;
  }
  if (minutes >= 60) {
    minutes = 0;
    degrees += 1;
  }
  return `${letter} ${String(degrees).padStart(degreeWidth, "0")}° ${String(minutes).padStart(2, "0")}' ${seconds.toFixed(1).padStart(4, "0")}"`;
}

export function formatDms(lat: number, lon: number): string {
  return `${formatDmsCoordinate(lat, "N", "S", 2)}  ${formatDmsCoordinate(lon, "E", "W", 3)}`;
}

const SECONDS = String.raw`(\d{1,2}(?:[.,]\d+)?)`;
const DMS_AXIS = (letters: string, degreeDigits: string) =>
  String.raw`([${letters}])\s*(\d{${degreeDigits}})\s*[°º]\s*(\d{1,2})\s*['′]\s*${SECONDS}\s*["″]?`;
const DMS_PATTERN = new RegExp(String.raw`^${DMS_AXIS("NS", "1,2")}\s*[,;/]?\s*${DMS_AXIS("EW", "1,3")}$`, "i");

function dmsValue(degrees: string, minutes: string, seconds: string, negative: boolean): number | null {
  const m = Number(minutes);
  const s = Number(seconds.replace(",", "."));
  if (m >= 60 || !(s < 60)) return null;
  const v = Number(degrees) + m / 60 + s / 3600;
  return negative ? -v : v;
}

export function parseDms(text: string): LatLon | null {
  const match = DMS_PATTERN.exec(text.trim());
  if (!match) return null;
  const [, ns, latD, latM, latS, ew, lonD, lonM, lonS] = match;
  const lat = dmsValue(latD, latM, latS, ns.toUpperCase() === "S");
  const lon = dmsValue(lonD, lonM, lonS, ew.toUpperCase() === "W");
  if (lat === null || lon === null || Math.abs(lat) > 90 || Math.abs(lon) > 180) return null;
  return { lat, lon };
}

// WGS84 and the UTM grid.
const A = 6378137;
const E2 = 0.0066943799901413165;
const ONE_MINUS_E2 = 0.9933056200098587;
const EP2 = E2 / ONE_MINUS_E2;
const K0 = 0.9996;
const FALSE_EASTING = 500000;
const FALSE_NORTHING_SOUTH = 10000000;
const BANDS = "CDEFGHJKLMNPQRSTUVWX";

export interface UtmPoint {
  zone: number;
  band: string;
  easting: number;
  northing: number;
}

/** The UTM zone, with the exceptions of south-west Norway and Svalbard. */
export function utmZone(lat: number, lon: number): number {
  if (lat >= 56 && lat < 64 && lon >= 3 && lon < 12) return 32;
  if (lat >= 72 && lat < 84) {
    if (lon >= 0 && lon < 9) return 31;
    if (lon >= 9 && lon < 21) return 33;
    if (lon >= 21 && lon < 33) return 35;
    if (lon >= 33 && lon < 42) return 37;
  }
  return Math.min(60, Math.floor((lon + 180) / 6) + 1);
}

const centralMeridian = (zone: number) => (zone - 1) * 6 - 180 + 3;

export function latLonToUtm(lat: number, lon: number): UtmPoint | null {
  if (!Number.isFinite(lat) || !Number.isFinite(lon) || lat < -80 || lat > 84) return null;
  const zone = utmZone(lat, lon);
  const band = BANDS[Math.max(0, Math.min(19, Math.floor((lat + 80) / 8)))];
  const phi = lat * DEG;
  const sin = Math.sin(phi);
  const cos = Math.cos(phi);
  const tan = Math.tan(phi);
  const n = A / Math.sqrt(1 - E2 * sin * sin);
  const t = tan * tan;
  const c = EP2 * cos * cos;
  const a = cos * (lon - centralMeridian(zone)) * DEG;
  const e4 = E2 * E2;
  const e6 = e4 * E2;
  const m =
    A *
    ((1 - E2 / 4 - (3 * e4) / 64 - (5 * e6) / 256) * phi -
      ((3 * E2) / 8 + (3 * e4) / 32 + (45 * e6) / 1024) * Math.sin(2 * phi) +
      ((15 * e4) / 256 + (45 * e6) / 1024) * Math.sin(4 * phi) -
      ((35 * e6) / 3072) * Math.sin(6 * phi));
  const easting = K0 * n * (a + ((1 - t + c) * a ** 3) / 6 + ((5 - 18 * t + t * t + 72 * c - 58 * EP2) * a ** 5) / 120) + FALSE_EASTING;
  let northing =
    K0 * (m + n * tan * ((a * a) / 2 + ((5 - t + 9 * c + 4 * c * c) * a ** 4) / 24 + ((61 - 58 * t + t * t + 600 * c - 330 * EP2) * a ** 6) / 720));
  if (lat < 0) northing += FALSE_NORTHING_SOUTH;
  return { zone, band, easting: Math.round(easting), northing: Math.round(northing) };
}

export function formatUtm(lat: number, lon: number): string {
  const u = latLonToUtm(lat, lon);
  return u ? `${u.zone}${u.band} ${u.easting} ${u.northing}` : "–";
}

const UTM_PATTERN = /^(\d{1,2})\s*([C-HJ-NP-X])\s+(?:E\s*)?(\d{5,7}(?:[.,]\d+)?)[\s,;/]+(?:N\s*)?(\d{5,8}(?:[.,]\d+)?)$/;

export function utmToLatLon(text: string): LatLon | null {
  const match = UTM_PATTERN.exec(text.trim().toUpperCase());
  if (!match) return null;
  const zone = Number(match[1]);
  if (zone < 1 || zone > 60) return null;
  const south = match[2] < "N";
  const x = Number(match[3].replace(",", ".")) - FALSE_EASTING;
  const y = Number(match[4].replace(",", ".")) - (south ? FALSE_NORTHING_SOUTH : 0);
  const e4 = E2 * E2;
  const e6 = e4 * E2;
  const root = Math.sqrt(1 - E2);
  const e1 = (1 - root) / (1 + root);
  const mu = y / K0 / (A * (1 - E2 / 4 - (3 * e4) / 64 - (5 * e6) / 256));
  const phi1 =
    mu +
    ((3 * e1) / 2 - (27 * e1 ** 3) / 32) * Math.sin(2 * mu) +
    ((21 * e1 * e1) / 16 - (55 * e1 ** 4) / 32) * Math.sin(4 * mu) +
    ((151 * e1 ** 3) / 96) * Math.sin(6 * mu) +
    ((1097 * e1 ** 4) / 512) * Math.sin(8 * mu);
  const sin1 = Math.sin(phi1);
  const cos1 = Math.cos(phi1);
  const tan1 = Math.tan(phi1);
  const n1 = A / Math.sqrt(1 - E2 * sin1 * sin1);
  const t1 = tan1 * tan1;
  const c1 = EP2 * cos1 * cos1;
  const r1 = (A * (1 - E2)) / (1 - E2 * sin1 * sin1) ** 1.5;
  const d = x / (n1 * K0);
  const lat =
    phi1 -
    ((n1 * tan1) / r1) *
      ((d * d) / 2 - ((5 + 3 * t1 + 10 * c1 - 4 * c1 * c1 - 9 * EP2) * d ** 4) / 24 + ((61 + 90 * t1 + 298 * c1 + 45 * t1 * t1 - 252 * EP2 - 3 * c1 * c1) * d ** 6) / 720);
  const lon = centralMeridian(zone) * DEG + (d - ((1 + 2 * t1 + c1) * d ** 3) / 6 + ((5 - 2 * c1 + 28 * t1 - 3 * c1 * c1 + 8 * EP2 + 24 * t1 * t1) * d ** 5) / 120) / cos1;
  const point = { lat: lat / DEG, lon: lon / DEG };
  if (!Number.isFinite(point.lat) || !Number.isFinite(point.lon) || Math.abs(point.lat) > 90 || Math.abs(point.lon) > 180) return null;
  return point;
}

/** DDM or decimal degrees first, then DMS, then UTM. */
export function parseAnyCoordinates(text: string | null | undefined): LatLon | null {
  const trimmed = (text ?? "").trim();
  if (!trimmed) return null;
  return parseCoordinates(trimmed) ?? parseDms(trimmed) ?? utmToLatLon(trimmed);
}

export const PROJECTION_RADIUS_M = 6371008.8;

/** The point `distanceM` metres from the start on the initial bearing, along a great circle. */
export function projectWaypoint(lat: number, lon: number, distanceM: number, bearingDeg: number): LatLon {
  const delta = distanceM / PROJECTION_RADIUS_M;
  const theta = bearingDeg * DEG;
  const phi1 = lat * DEG;
  const lambda1 = lon * DEG;
  const sinPhi2 = Math.max(-1, Math.min(1, Math.sin(phi1) * Math.cos(delta) + Math.cos(phi1) * Math.sin(delta) * Math.cos(theta)));
  const phi2 = Math.asin(sinPhi2);
  const lambda2 = lambda1 + Math.atan2(Math.sin(theta) * Math.sin(delta) * Math.cos(phi1), Math.cos(delta) - Math.sin(phi1) * sinPhi2);
  return { lat: phi2 / DEG, lon: ((((lambda2 / DEG + 540) % 360) + 360) % 360) - 180 };
}

export function reverseBearing(bearing: number): number {
  return (((bearing % 360) + 540) % 360 + 360) % 360;
}
