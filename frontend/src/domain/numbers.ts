// Display texts of ratings, distances, bearings and elevations.
import { groupDigits } from "../i18n/format";
import { compassPoint } from "./geo";

const DASH = "–";

/** Difficulty and terrain: "2.0", "2.5", "1.75"; "–" for no value. */
export function formatRating(value: number | null | undefined): string {
  if (value === null || value === undefined || Number.isNaN(value)) return DASH;
  return Number.isInteger(value) ? value.toFixed(1) : String(value);
}

function roundHalfUp(value: number): number {
  return Math.floor(value + 0.5);
}

function localDecimal(text: string, lang: string): string {
  return lang === "de" ? text.replace(".", ",") : text;
}

/** "850 m", "12.3 km", "151 km" (a decimal comma in German); "–" for no or a negative value. */
export function formatDistance(km: number, lang: string): string {
  if (!Number.isFinite(km) || km < 0) return DASH;
  if (km < 1) return `${roundHalfUp(km * 1000)} m`;
  if (km < 100) return `${localDecimal((roundHalfUp(km * 10) / 10).toFixed(1), lang)} km`;
  return `${roundHalfUp(km)} km`;
}

function normaliseDegrees(degrees: number): number {
  return ((degrees % 360) + 360) % 360;
}

/** "NW 315°": the compass name of the rounded bearing and its degrees. */
export function formatBearing(degrees: number, lang: string): string {
  if (!Number.isFinite(degrees)) return DASH;
  const n = roundHalfUp(normaliseDegrees(degrees)) % 360;
  return `${compassPoint(n, lang)} ${n}°`;
}

/** Whole metres with the language's digit grouping: "1.234 m" / "1,234 m". */
export function formatElevation(metres: number | null | undefined, lang: string): string {
  if (metres === null || metres === undefined || !Number.isFinite(metres)) return DASH;
  return `${groupDigits(roundHalfUp(metres), lang)} m`;
}
