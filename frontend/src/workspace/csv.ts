// The CSV text of the cache table: one quoted cell per column, no header row.
import type { CacheRecord } from "../domain/cacheRecord";
import type { UiTextTable } from "../i18n/uiTexts";
import type { LatLon } from "../domain/coordinates";
import { formatDdm } from "../domain/coordinates";
import { hasUsableCoords } from "../domain/cacheTypes";
import { haversineKm, initialBearing } from "../domain/geo";
import { datePrefix, recentLogLetters } from "../domain/logs";
import { formatBearing, formatDistance, formatElevation, formatRating } from "../domain/numbers";

export const defaultCsvColumns: readonly string[] = [
  "status", "userFlag", "gcCode", "name", "cacheType", "difficulty", "terrain", "container", "waypointCount",
  "favoritePoints", "correctedCoords", "coords", "owner", "placedDate",
];

function csvRating(value: number | null, lang: string): string {
  if (value === null || Number.isNaN(value)) return "";
  const text = formatRating(value);
  return lang === "de" ? text.replace(".", ",") : text;
}

/** German dates as DD.MM.YYYY (time and zone dropped); other texts trimmed as they are. */
export function csvDate(text: string | null | undefined, lang: string): string {
  const trimmed = (text ?? "").trim();
  if (!trimmed) return "";
  const prefix = lang === "de" ? datePrefix(trimmed) : null;
  if (!prefix) return trimmed;
  return `${prefix.slice(8, 10)}.${prefix.slice(5, 7)}.${prefix.slice(0, 4)}`;
}

const yes = (lang: string) => (lang === "de" ? "Ja" : "Yes");

function statusText(c: CacheRecord, t: UiTextTable): string {
  if (c.archived) return t.statusArchived;
  if (c.available) return c.found ? t.statusFound : t.statusActive;
  return t.statusDisabled;
}

/** The text of one CSV cell, before quoting. */
export function csvCellText(c: CacheRecord, columnId: string, lang: string, t: UiTextTable, refPoint: LatLon | null): string {
  const usable = hasUsableCoords(c);
  switch (columnId) {
    case "status":
      return statusText(c, t);
    case "gcCode":
    case "name":
    case "container":
      return c[columnId];
    case "cacheType":
      return c.cacheType.toLowerCase() === "multi-cache" ? "Multicache" : c.cacheType;
    case "difficulty":
    case "terrain":
      return csvRating(c[columnId], lang);
    case "waypointCount":
    case "logCount":
      return String(c[columnId]);
    case "favoritePoints":
      return c.favoritePoints === null ? "" : String(c.favoritePoints);
    case "correctedCoords":
      return c.hasCorrectedCoords ? yes(lang) : "";
    case "userFlag":
      return c.userFlag ? yes(lang) : "";
    case "distance":
      return refPoint && usable ? formatDistance(haversineKm(refPoint.lat, refPoint.lon, c.lat, c.lon), lang) : "";
    case "bearing":
      return refPoint && usable ? formatBearing(initialBearing(refPoint.lat, refPoint.lon, c.lat, c.lon), lang) : "";
    case "elevation":
      return c.elevation === null ? "" : formatElevation(c.elevation, lang);
    case "coords":
      return usable ? formatDdm(c.lat, c.lon) : "";
    case "lat":
    case "lon":
      return usable ? c[columnId].toFixed(6) : "";
    case "owner":
    case "placedBy":
    case "country":
    case "state":
    case "userData1":
    case "userData2":
    case "userData3":
    case "userData4":
    case "personalNote":
      return c[columnId] ?? "";
    case "placedDate":
    case "foundDate":
    case "lastFoundDate":
      return csvDate(c[columnId], lang);
    case "importedAt":
      return csvDate(datePrefix(c.importedAt), lang);
    case "recentLogs":
      return recentLogLetters(c.recentLogs);
    default:
      return "";
  }
}

const plainNumber = /^[+-]?(\d+([.,]\d*)?|[.,]\d+)$/;

/**
 * A cell that a spreadsheet would run as a formula (it begins with =, +, -, @,
 * TAB or CR and is not a plain number) gets a leading apostrophe.
 */
export function guardCsvFormula(text: string): string {
  if (!/^[=+\-@\t\r]/.test(text) || plainNumber.test(text)) return text;
  return `'${text}`;
}

/** A cell in double quotes, a double quote inside written twice (RFC 4180); formulas are defused. */
export function quoteCsvCell(text: string): string {
  return `"${guardCsvFormula(text).replace(/"/g, '""')}"`;
}

/** The CSV text of already sorted rows: BOM, rows joined by CR LF, a final CR LF. */
export function buildCsv(rows: readonly CacheRecord[], columnIds: readonly string[], lang: string, t: UiTextTable, refPoint: LatLon | null): string {
  const columns = columnIds.length > 0 ? columnIds : defaultCsvColumns;
  const lines = rows.map((c) => columns.map((id) => quoteCsvCell(csvCellText(c, id, lang, t, refPoint))).join(","));
  return `\uFEFF${lines.join("\r\n")}\r\n`;
}
