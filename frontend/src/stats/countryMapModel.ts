// What a country map of the statistics draws, for the tab and for the page
// alike: the outlines and micro-state dots of a view with their heat levels
// and their labels.
import {
  aggregateCountryFinds,
  choroplethLevel,
  loadCountryShapes,
  type CountryAggregate,
  type CountryAggregation,
} from "../domain/countries";
import type { UiTextTable } from "../i18n/uiTexts";
import type { FindStatistics } from "./findStatisticsTypes";
import { formatCount, formatDecimal } from "./statsFormat";

export type MapView = "europe" | "world";

export interface MapElement {
  key: string;
  name: string;
  /** An outline's path, or a micro-state's dot. */
  d?: string;
  dot?: { cx: string; cy: string; r: number };
  level: number;
  found: CountryAggregate | null;
}

export const MAP_VIEW_BOX: Record<MapView, string> = { europe: "0 0 760 540", world: "0 0 960 470" };

export function aggregateStatsCountries(stats: FindStatistics): CountryAggregation {
  return aggregateCountryFinds(stats.byCountry.map((c) => ({ country: c.country, count: c.count, pct: c.pct, stateCount: c.states.length })));
}

export function largestOfView(view: MapView, agg: CountryAggregation): number {
  return view === "europe" ? agg.maxEuropeCount : agg.maxWorldCount;
}

/**
 * Europe draws the European outlines and all twelve micro-states (larger when
 * found); World draws every outline and only the micro-states with finds.
 */
export function countryMapElements(view: MapView, agg: CountryAggregation, lang: string): MapElement[] {
  const shapes = loadCountryShapes();
  const europe = view === "europe";
  const largest = largestOfView(view, agg);
  const found = (key: string) => {
    const a = agg.byKey.get(key);
    return a && a.count > 0 ? a : null;
  };
  const name = (s: { nameDe: string; nameEn: string }) => (lang === "de" ? s.nameDe : s.nameEn);
  const outlines = shapes.shapes
    .filter((s) => (europe ? s.isEurope && s.pathEurope !== "" : s.pathWorld !== ""))
    .map((s) => {
      const f = found(s.key);
      return { key: s.key, name: name(s), d: europe ? s.pathEurope : s.pathWorld, level: choroplethLevel(f?.count ?? 0, largest), found: f };
    });
  const dots = shapes.microstates
    .filter((m) => europe || found(m.key))
    .map((m) => {
      const f = found(m.key);
      const pos = europe ? m.europePos : m.worldPos;
      return {
        key: m.key,
        name: name(m),
        dot: { cx: pos.x.toFixed(1), cy: pos.y.toFixed(1), r: europe ? (f ? 4.5 : 3.2) : 3.5 },
        level: choroplethLevel(f?.count ?? 0, largest),
        found: f,
      };
    });
  return [...outlines, ...dots];
}

/** "Name: 12 Funde (3,4 %)", with the regions when asked, or "Name: Keine Funde". */
export function countryMapLabel(el: MapElement, lang: string, t: UiTextTable, withRegions: boolean): string {
  const f = el.found;
  if (!f) return `${el.name}: ${t.statsMapNoFinds}`;
  const regions = withRegions && f.stateCount > 0 ? ` · ${t.statsMapRegionsLabel(f.stateCount)}` : "";
  return `${el.name}: ${formatCount(f.count, lang)} ${t.statsMapFindsLabel} (${formatDecimal(f.pct, lang, 1)} %)${regions}`;
}

/** The tooltip's corner: 12 px right of and above the pointer, kept inside the map. */
export function tooltipPosition(x: number, y: number, width: number, height: number): { left: number; top: number } {
  const clamp = (v: number, lo: number, hi: number) => Math.max(lo, Math.min(v, Math.max(lo, hi)));
  return { left: clamp(x + 12, 8, width - 210), top: clamp(y - 12, 8, height - 64) };
}
