// The fixed catalogue of the cache table's columns. The ids are a stored
// format (column preferences, CSV column lists): they never change.
import type { UiTextTable } from "../i18n/uiTexts";

export type SortField =
  | "userFlag" | "gcCode" | "name" | "cacheType" | "difficulty" | "terrain" | "container" | "waypointCount"
  | "favoritePoints" | "hasCorrectedCoords" | "recentLogs" | "distance" | "bearing" | "elevation" | "lat" | "lon"
  | "owner" | "placedBy" | "placedDate" | "foundDate" | "lastFoundDate" | "importedAt" | "country" | "state"
  | "logCount" | "userData1" | "userData2" | "userData3" | "userData4" | "personalNote";

type TextKey = { [K in keyof UiTextTable]: UiTextTable[K] extends string ? K : never }[keyof UiTextTable];

export interface ColumnDef {
  id: string;
  defaultWidth: number;
  minWidth: number;
  defaultVisible: boolean;
  sortField?: SortField;
  className: string;
  labelKey: TextKey;
  menuKey: TextKey;
  tooltipKey?: TextKey;
}

type Row = [id: string, width: number, min: number, visible: boolean, sort: SortField | null, cls: string, label: TextKey, menu?: TextKey, tip?: TextKey];

// id, default width, min width, visible by default, sort field, class, header label, menu label, tooltip.
// A default width holds its header's label and sort arrow in both languages; narrower, the label ends in an
// ellipsis and its tooltip gives the full text.
const rows: Row[] = [
  ["status", 38, 32, true, null, "col-status", "colStatusShort", "colStatusTitle", "colStatusTitle"],
  ["userFlag", 70, 32, true, "userFlag", "col-flag", "colUserFlagShort", "colUserFlagTitle", "colUserFlagTitle"],
  ["gcCode", 100, 70, true, "gcCode", "col-code", "colCode"],
  ["name", 260, 110, true, "name", "col-name", "colName"],
  ["cacheType", 96, 66, true, "cacheType", "col-type", "colType"],
  ["difficulty", 48, 40, true, "difficulty", "col-dt", "colDiff", "editFieldDifficulty"],
  ["terrain", 48, 40, true, "terrain", "col-dt", "colTerr", "editFieldTerrain"],
  ["container", 92, 62, true, "container", "col-size", "colSize"],
  ["waypointCount", 56, 44, true, "waypointCount", "col-wp", "colWp", "colWpTitle", "colWpTitle"],
  ["favoritePoints", 66, 48, true, "favoritePoints", "col-fav", "colFav", "colFavTitle", "colFavTitle"],
  ["correctedCoords", 78, 42, true, "hasCorrectedCoords", "col-corr", "colCorr", "colCorrTitle", "colCorrTitle"],
  ["recentLogs", 130, 72, true, "recentLogs", "col-logs-ampel", "colRecentLogs", "colRecentLogsTitle", "colRecentLogsTitle"],
  ["distance", 78, 56, true, "distance", "col-dist", "colDistance", "colDistanceTitle", "colDistanceTitle"],
  ["bearing", 78, 56, false, "bearing", "col-dist", "colBearing", "colBearingTitle", "colBearingTitle"],
  ["elevation", 78, 56, false, "elevation", "col-dist", "colElevation", "colElevationTitle", "colElevationTitle"],
  ["coords", 220, 130, true, null, "col-coords", "colCoords"],
  ["lat", 132, 78, false, "lat", "col-coords", "colLat"],
  ["lon", 130, 78, false, "lon", "col-coords", "colLon"],
  ["owner", 135, 75, true, "owner", "col-owner", "colOwner"],
  ["placedBy", 150, 75, false, "placedBy", "col-owner", "colPlacedBy"],
  ["placedDate", 114, 78, true, "placedDate", "col-date", "colPlaced"],
  ["foundDate", 124, 78, false, "foundDate", "col-date", "colFoundDate"],
  ["lastFoundDate", 178, 82, false, "lastFoundDate", "col-date", "colLastFoundDate"],
  ["importedAt", 132, 82, false, "importedAt", "col-date", "colImportedAt"],
  ["country", 115, 70, false, "country", "col-owner", "colCountry"],
  ["state", 130, 70, false, "state", "col-owner", "colState"],
  ["logCount", 72, 46, false, "logCount", "col-wp", "colLogs"],
  ["userData1", 166, 80, false, "userData1", "col-owner", "colUserData1"],
  ["userData2", 166, 80, false, "userData2", "col-owner", "colUserData2"],
  ["userData3", 166, 80, false, "userData3", "col-owner", "colUserData3"],
  ["userData4", 166, 80, false, "userData4", "col-owner", "colUserData4"],
  ["personalNote", 180, 90, false, "personalNote", "col-owner", "colPersonalNote", "colPersonalNoteTitle", "colPersonalNoteTitle"],
];

export const columnCatalogue: readonly ColumnDef[] = rows.map(([id, defaultWidth, minWidth, defaultVisible, sort, className, labelKey, menuKey, tooltipKey]) => ({
  id,
  defaultWidth,
  minWidth,
  defaultVisible,
  ...(sort ? { sortField: sort } : {}),
  className,
  labelKey,
  menuKey: menuKey ?? labelKey,
  ...(tooltipKey ? { tooltipKey } : {}),
}));

const byId = new Map(columnCatalogue.map((c) => [c.id, c]));

export function findColumn(id: string): ColumnDef | undefined {
  return byId.get(id);
}

export const allColumnIds: readonly string[] = columnCatalogue.map((c) => c.id);

export const allSortFields: ReadonlySet<string> = new Set(columnCatalogue.flatMap((c) => (c.sortField ? [c.sortField] : [])));

/** Columns whose cells use the monospaced face. */
export const monoColumns: ReadonlySet<string> = new Set([
  "gcCode", "difficulty", "terrain", "waypointCount", "favoritePoints", "distance", "bearing", "elevation", "coords",
  "lat", "lon", "placedDate", "foundDate", "lastFoundDate", "importedAt", "logCount",
]);

export function columnLabel(col: ColumnDef, t: UiTextTable): string {
  return t[col.labelKey];
}

export function columnMenuLabel(col: ColumnDef, t: UiTextTable): string {
  return t[col.menuKey];
}

/** The header tooltip: the column's tooltip text, else its menu label. */
export function columnTooltip(col: ColumnDef, t: UiTextTable): string {
  return t[col.tooltipKey ?? col.menuKey];
}
