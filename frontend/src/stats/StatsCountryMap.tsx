// The map of found countries, Europe or the world, coloured by heat level,
// with a tooltip under the pointer and a legend.
import { useMemo, useRef, useState, type MouseEvent } from "react";
import { loadCountryShapes, matchCountryKey } from "../domain/countries";
import type { FindStatistics } from "./findStatisticsTypes";
import { StatsCard } from "./StatsParts";
import {
  MAP_VIEW_BOX,
  aggregateStatsCountries,
  countryMapElements,
  countryMapLabel,
  largestOfView,
  tooltipPosition,
  type MapElement,
  type MapView,
} from "./countryMapModel";
import { formatCount } from "./statsFormat";
import { useTexts } from "../ui/context/TextsContext";

interface Props {
  stats: FindStatistics;
  lang: string;
  selected: string | null;
  onSelect: (country: string | null) => void;
}

export function StatsCountryMap({ stats, lang, selected, onSelect }: Props) {
  const t = useTexts();
  const agg = useMemo(() => aggregateStatsCountries(stats), [stats]);
  const [view, setView] = useState<MapView>(() => (agg.hasEuropeanFinds ? "europe" : "world"));
  const [tip, setTip] = useState<{ text: string; left: number; top: number } | null>(null);
  const box = useRef<HTMLDivElement>(null);
  const elements = useMemo(() => countryMapElements(view, agg, lang), [view, agg, lang]);
  const europe = view === "europe";
  const selectedKey = selected ? matchCountryKey(selected) : null;
  const classes = (el: MapElement) => `lvl-${el.level}${el.found ? " is-found" : ""}${el.key === selectedKey ? " is-selected" : ""}`;
  const click = (el: MapElement) => {
    if (el.found) onSelect(el.found.rawName === selected ? null : el.found.rawName);
  };
  const hover = (el: MapElement, e: MouseEvent) => {
    const rect = box.current?.getBoundingClientRect();
    if (!rect) return;
    const pos = tooltipPosition(e.clientX - rect.left, e.clientY - rect.top, rect.width, rect.height);
    setTip({ text: countryMapLabel(el, lang, t, true), ...pos });
  };
  const choose = (v: MapView) => {
    setView(v);
    setTip(null);
  };
  const meta = europe ? t.statsMapEuropeMeta(agg.europeFoundCount, loadCountryShapes().totalEuropeCount) : t.statsMapWorldMeta(agg.worldFoundCount);
  const events = (el: MapElement) => ({
    className: classes(el),
    onClick: () => click(el),
    onMouseMove: (e: MouseEvent) => hover(el, e),
    onMouseLeave: () => setTip(null),
  });
  return (
    <StatsCard title={t.statsSectionCountryMap} meta={meta} id="stats-country-map">
      <div className="stats-scope" role="group">
        <button type="button" className={europe ? "is-active" : ""} onClick={() => choose("europe")}>
          {t.statsMapScopeEurope}
        </button>
        <button type="button" className={!europe ? "is-active" : ""} onClick={() => choose("world")}>
          {t.statsMapScopeWorld}
        </button>
      </div>
      <div className="stats-map-box" ref={box}>
        <svg className="stats-map" viewBox={MAP_VIEW_BOX[view]} data-view={view}>
          {elements.map((el) =>
            el.d !== undefined ? (
              <path key={el.key} d={el.d} {...events(el)}>
                <title>{countryMapLabel(el, lang, t, false)}</title>
              </path>
            ) : (
              <circle key={el.key} cx={el.dot!.cx} cy={el.dot!.cy} r={el.dot!.r} {...events(el)}>
                <title>{countryMapLabel(el, lang, t, false)}</title>
              </circle>
            ),
          )}
        </svg>
        {tip && (
          <div className="stats-map-tip" role="tooltip" data-testid="stats-map-tip" style={{ left: tip.left, top: tip.top }}>
            {tip.text}
          </div>
        )}
      </div>
      <div className="stats-map-legend" data-testid="stats-map-legend">
        <span>{t.statsMapLegendLess}</span>
        {[0, 1, 2, 3, 4].map((l) => (
          <span key={l} className={`stats-map-swatch lvl-${l}`} />
        ))}
        <span>{formatCount(largestOfView(view, agg), lang)}</span>
        <span className="stats-hint">{t.statsMapClickHint}</span>
      </div>
    </StatsCard>
  );
}
