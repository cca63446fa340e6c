// Per-collection column preferences: reading the stored text with a fallback
// to defaults, and the discrete changes the header and its menu make.
import { allColumnIds, allSortFields, columnCatalogue, findColumn, type SortField } from "./columns";

export type SortDir = "asc" | "desc";

export interface ColumnPrefs {
  order: string[];
  hidden: string[];
  widths: Record<string, number>;
  detailWidth?: number;
  sortField: SortField;
  sortDir: SortDir;
}

export const MAX_COLUMN_WIDTH = 900;
export const DETAIL_MIN_WIDTH = 260;
export const DETAIL_DEFAULT_WIDTH = 360;

const defaultHidden = columnCatalogue.filter((c) => !c.defaultVisible).map((c) => c.id);

export function defaultColumnPrefs(): ColumnPrefs {
  return { order: [...allColumnIds], hidden: [...defaultHidden], widths: {}, sortField: "gcCode", sortDir: "asc" };
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

function knownIds(value: unknown): string[] | null {
  if (!Array.isArray(value)) return null;
  return value.filter((v): v is string => typeof v === "string" && findColumn(v) !== undefined);
}

function readJson(text: string | null | undefined): Record<string, unknown> | null {
  if (!text) return null;
  try {
    const value: unknown = JSON.parse(text);
    return value && typeof value === "object" && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

/** Valid preferences from the stored text; anything unreadable falls back to the defaults. */
export function parseColumnPrefs(text: string | null | undefined): ColumnPrefs {
  const stored = readJson(text);
  if (!stored) return defaultColumnPrefs();

  const storedOrder = [...new Set(knownIds(stored.order) ?? [])];
  const order = [...storedOrder, ...allColumnIds.filter((id) => !storedOrder.includes(id))];

  const hidden = new Set(knownIds(stored.hidden) ?? defaultHidden);
  if (storedOrder.length > 0) {
    // Columns that the stored order does not know yet appear only when visible by default.
    for (const col of columnCatalogue) if (!storedOrder.includes(col.id) && !col.defaultVisible) hidden.add(col.id);
  }
  if (hidden.size >= allColumnIds.length) hidden.delete("gcCode");

  const widths: Record<string, number> = {};
  const storedWidths = stored.widths && typeof stored.widths === "object" ? (stored.widths as Record<string, unknown>) : {};
  for (const col of columnCatalogue) {
    const w = storedWidths[col.id];
    if (typeof w === "number" && Number.isFinite(w)) widths[col.id] = Math.round(clamp(w, col.minWidth, MAX_COLUMN_WIDTH));
  }

  const prefs: ColumnPrefs = { order, hidden: [...hidden], widths, sortField: "gcCode", sortDir: "asc" };
  const dw = stored.detailWidth;
  if (typeof dw === "number" && Number.isFinite(dw)) prefs.detailWidth = Math.round(clamp(dw, DETAIL_MIN_WIDTH, MAX_COLUMN_WIDTH));
  prefs.sortField = typeof stored.sortField === "string" && allSortFields.has(stored.sortField) ? (stored.sortField as SortField) : "gcCode";
  prefs.sortDir = stored.sortDir === "desc" ? "desc" : "asc";
  return prefs;
}

/** The stored text: keys in the order order, hidden, widths, detailWidth, sortField, sortDir. */
export function serializeColumnPrefs(p: ColumnPrefs): string {
  const { order, hidden, widths, detailWidth, sortField, sortDir } = p;
  return JSON.stringify(detailWidth === undefined ? { order, hidden, widths, sortField, sortDir } : { order, hidden, widths, detailWidth, sortField, sortDir });
}

export function visibleColumnIds(p: ColumnPrefs): string[] {
  const hidden = new Set(p.hidden);
  return p.order.filter((id) => !hidden.has(id));
}

export function columnWidth(p: ColumnPrefs, id: string): number {
  return p.widths[id] ?? findColumn(id)?.defaultWidth ?? 100;
}

/** A click on a sortable header: the same field flips, another field starts ascending. */
export function withSort(p: ColumnPrefs, field: SortField): ColumnPrefs {
  if (p.sortField === field) return { ...p, sortDir: p.sortDir === "asc" ? "desc" : "asc" };
  return { ...p, sortField: field, sortDir: "asc" };
}

/** Whether the menu may hide the column: never the last visible one. */
export function canToggleColumn(p: ColumnPrefs, id: string): boolean {
  return p.hidden.includes(id) || visibleColumnIds(p).length > 1;
}

export function withColumnToggled(p: ColumnPrefs, id: string): ColumnPrefs {
  if (p.hidden.includes(id)) return { ...p, hidden: p.hidden.filter((h) => h !== id) };
  if (!canToggleColumn(p, id)) return p;
  return { ...p, hidden: [...p.hidden, id] };
}

/** Swaps the column with its neighbour in `order` (hidden ones count); nothing at either end. */
export function withColumnStep(p: ColumnPrefs, id: string, step: -1 | 1): ColumnPrefs {
  const i = p.order.indexOf(id);
  const j = i + step;
  if (i < 0 || j < 0 || j >= p.order.length) return p;
  const order = [...p.order];
  [order[i], order[j]] = [order[j], order[i]];
  return { ...p, order };
}

/** The dragged column taken out and put before or after the target. */
export function withColumnDropped(p: ColumnPrefs, dragged: string, target: string, side: "before" | "after"): ColumnPrefs {
  if (dragged === target || !p.order.includes(target) || !p.order.includes(dragged)) return p;
  const order = p.order.filter((id) => id !== dragged);
  const at = order.indexOf(target) + (side === "after" ? 1 : 0);
  order.splice(at, 0, dragged);
  return { ...p, order };
}

export function withColumnWidth(p: ColumnPrefs, id: string, width: number): ColumnPrefs {
  const min = findColumn(id)?.minWidth ?? 40;
  return { ...p, widths: { ...p.widths, [id]: Math.round(clamp(width, min, MAX_COLUMN_WIDTH)) } };
}

export function withoutColumnWidth(p: ColumnPrefs, id: string): ColumnPrefs {
  if (!(id in p.widths)) return p;
  const widths = { ...p.widths };
  delete widths[id];
  return { ...p, widths };
}

export function withDetailWidth(p: ColumnPrefs, width: number | undefined): ColumnPrefs {
  const next = { ...p };
  if (width === undefined) delete next.detailWidth;
  else next.detailWidth = Math.round(width);
  return next;
}

/** Back to the defaults, keeping the current sort. */
export function resetColumnPrefs(p: ColumnPrefs): ColumnPrefs {
  return { ...defaultColumnPrefs(), sortField: p.sortField, sortDir: p.sortDir };
}
