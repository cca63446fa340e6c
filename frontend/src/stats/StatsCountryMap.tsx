// The map of found countries, Europe or the world, coloured by heat level.
import { useMemo, useState } from "react";
import {
  aggregateCountryFinds,
  choroplethLevel,
  loadCountryShapes,
  matchCountryKey,
} from "../domain/countries";
import type { UiTextTable } from "../i18n/uiTexts";
import type { FindStatistics } from "./findStatisticsTypes";
import { StatsCard } from "./StatsParts";

interface Props {
  stats: FindStatistics;
  lang: string;
  t: UiTextTable;
  selected: string | null;
  onSelect: (country: string | null) => void;
}

export function StatsCountryMap({ stats, lang, t, selected, onSelect }: Props) {
  const shapes = loadCountryShapes();
  const agg = useMemo(
    () => aggregateCountryFinds(stats.byCountry.map((c) => ({ country: c.country, count: c.count, pct: c.pct, stateCount: c.states.length }))),
    [stats.byCountry],
  );
  const [view, setView] = useState<"europe" | "world">(() => (agg.hasEuropeanFinds ? "europe" : "world"));
  const europe = view === "europe";
  const largest = europe ? agg.maxEuropeCount : agg.maxWorldCount;
  const selectedKey = selected ? matchCountryKey(selected) : null;
  const name = (s: { nameDe: string; nameEn: string }) => (lang === "de" ? s.nameDe : s.nameEn);
  const classes = (key: string) => {
    const count = agg.byKey.get(key)?.count ?? 0;
    return `lvl-${choroplethLevel(count, largest)}${count > 0 ? " is-found" : ""}${key === selectedKey ? " is-selected" : ""}`;
  };
  const title = (key: string, label: string) => {
    const a = agg.byKey.get(key);
    return a && a.count > 0 ? `${label}: ${a.count} ${t.statsMapFindsLabel} (${a.pct.toFixed(1)} %)` : `${label}: ${t.statsMapNoFinds}`;
  };
  const click = (key: string) => {
    const a = agg.byKey.get(key);
    if (a && a.count > 0) onSelect(a.rawName === selected ? null : a.rawName);
  };
  const meta = europe ? t.statsMapEuropeMeta(agg.europeFoundCount, shapes.totalEuropeCount) : t.statsMapWorldMeta(agg.worldFoundCount);
  return (
    <StatsCard title={t.statsSectionCountryMap} meta={meta} id="stats-country-map">
      <div className="stats-scope" role="group">
        <button type="button" className={europe ? "is-active" : ""} onClick={() => setView("europe")}>
          {t.statsMapScopeEurope}
        </button>
        <button type="button" className={!europe ? "is-active" : ""} onClick={() => setView("world")}>
          {t.statsMapScopeWorld}
        </button>
      </div>
      <svg className="stats-map" viewBox={europe ? "0 0 760 540" : "0 0 960 470"} data-view={view}>
        {shapes.shapes
          .filter((s) => (europe ? s.isEurope && s.pathEurope !== "" : s.pathWorld !== ""))
          .map((s) => (
            <path key={s.key} d={europe ? s.pathEurope : s.pathWorld} className={classes(s.key)} onClick={() => click(s.key)}>
              <title>{title(s.key, name(s))}</title>
            </path>
          ))}
        {shapes.microstates
          .filter((m) => europe || (agg.byKey.get(m.key)?.count ?? 0) > 0)
          .map((m) => {
            const pos = europe ? m.europePos : m.worldPos;
            const found = (agg.byKey.get(m.key)?.count ?? 0) > 0;
            return (
              <circle key={m.key} cx={pos.x.toFixed(1)} cy={pos.y.toFixed(1)} r={europe ? (found ? 4.5 : 3.2) : 3.5} className={classes(m.key)} onClick={() => click(m.key)}>
                <title>{title(m.key, name(m))}</title>
              </circle>
            );
          })}
      </svg>
      <p className="stats-hint">{t.statsMapClickHint}</p>
    </StatsCard>
  );
}
