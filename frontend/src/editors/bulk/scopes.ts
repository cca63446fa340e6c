// The three sets of caches the bulk dialogs act on, and the one each opens with.

export type Scope = "selected" | "filtered" | "all";

export interface ScopeLists {
  selected: readonly string[];
  filtered: readonly string[];
  all: readonly string[];
}

/** Bulk edit: the checked caches, else the filter's, else the whole database, else (nothing there) the filter. */
export function initialBulkScope(lists: ScopeLists, isFiltered: boolean): Scope {
  if (lists.selected.length > 0) return "selected";
  if (isFiltered && lists.filtered.length > 0) return "filtered";
  return lists.all.length > 0 ? "all" : "filtered";
}

/** Copy/move: as bulk edit, but "all" is the last word. */
export function initialTransferScope(lists: ScopeLists, isFiltered: boolean): Scope {
  if (lists.selected.length > 0) return "selected";
  if (isFiltered && lists.filtered.length > 0) return "filtered";
  return "all";
}

/** A row menu's codes stand in for the checked ones. */
export function transferScopeLists(override: readonly string[] | null, lists: ScopeLists): ScopeLists {
  return override && override.length > 0 ? { ...lists, selected: override } : lists;
}
