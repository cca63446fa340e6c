// The picker's selection rules: a click cycles yes → no → off (yes → off
// without a "no" form), and the search over names and ids.
import { attributeCatalog, attributeCategories, findAttribute, type AttributeCatalogEntry, type AttributeCategory } from "./catalog";

export interface AttributeChoice {
  attributeId: number;
  inc: boolean;
}

export type AttributeState = "off" | "yes" | "no";

/** id → inc of a selection; a later entry for the same id wins. */
export function selectionMap(selected: readonly AttributeChoice[]): Map<number, boolean> {
  return new Map(selected.map((s) => [s.attributeId, s.inc]));
}

export function stateOf(map: Map<number, boolean>, id: number): AttributeState {
  const inc = map.get(id);
  if (inc === undefined) return "off";
  return inc ? "yes" : "no";
}

export function removeAttribute(selected: readonly AttributeChoice[], id: number): AttributeChoice[] {
  return selected.filter((s) => s.attributeId !== id);
}

/** The selection after one click on the attribute. */
export function cycleAttribute(selected: readonly AttributeChoice[], id: number): AttributeChoice[] {
  const state = stateOf(selectionMap(selected), id);
  if (state === "off") return [...selected, { attributeId: id, inc: true }];
  if (state === "yes" && findAttribute(id)?.hasNo) {
    return selected.map((s) => (s.attributeId === id ? { ...s, inc: false } : s));
  }
  return removeAttribute(selected, id);
}

function matches(entry: AttributeCatalogEntry, needle: string): boolean {
  return (
    entry.de.toLowerCase().includes(needle) ||
    entry.en.toLowerCase().includes(needle) ||
    entry.gpxName.toLowerCase().includes(needle) ||
    String(entry.id) === needle
  );
}

export interface CategoryGroup {
  category: AttributeCategory;
  entries: AttributeCatalogEntry[];
}

/** The entries the search shows, grouped by category in display order; empty groups left out. */
export function searchCatalog(search: string): CategoryGroup[] {
  const needle = search.trim().toLowerCase();
  const shown = needle ? attributeCatalog.filter((e) => matches(e, needle)) : attributeCatalog;
  return attributeCategories
    .map((category) => ({ category, entries: shown.filter((e) => e.category === category) }))
    .filter((g) => g.entries.length > 0);
}
