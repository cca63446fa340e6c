// What the table keeps across tab switches in the shell's mutable reference.
import type { ColumnPrefs } from "./columnPrefs";
import type { SortField } from "./columns";

export interface TableViewState {
  dbPath: string;
  scrollTop: number;
  scrollLeft: number;
  lastAnchorCode: string | null;
  columnPrefs: ColumnPrefs;
  columnPrefsLoaded: boolean;
}

export interface TableViewOrder {
  columnIds: string[];
  sortField: SortField;
  sortDir: "asc" | "desc";
}

export interface ViewStateRef {
  current: unknown;
}

/** The stored state when it belongs to the given collection. */
export function viewStateFor(ref: ViewStateRef, dbPath: string | null): TableViewState | null {
  const s = ref.current as TableViewState | null;
  return s && dbPath !== null && s.dbPath === dbPath ? s : null;
}
