// The country map above the list of countries with their regions.
import { useState } from "react";
import type { UiTextTable } from "../i18n/uiTexts";
import type { FindStatistics } from "./findStatisticsTypes";
import { StatsCountryMap } from "./StatsCountryMap";
import { BarRow, StatsCard } from "./StatsParts";
import { barWidth, formatCount, formatDecimal } from "./statsFormat";

export function StatsCountries({ stats, lang, t }: { stats: FindStatistics; lang: string; t: UiTextTable }) {
  const first = stats.byCountry[0];
  const [selected, setSelected] = useState<string | null>(first && first.states.length > 0 ? first.country : null);
  if (stats.byCountry.length === 0) return null;
  return (
    <>
      <StatsCountryMap stats={stats} lang={lang} t={t} selected={selected} onSelect={setSelected} />
      <StatsCard title={t.statsSectionCountries} meta={t.statsCountriesMeta(stats.distinctCountryCount, stats.distinctStateCount)} id="stats-countries">
        {stats.byCountry.map((c) => {
          const open = selected === c.country;
          const largestState = Math.max(1, ...c.states.map((s) => s.count));
          return (
            <div key={c.country}>
              <BarRow
                label={
                  c.states.length > 0 ? (
                    <button type="button" className="stats-link" onClick={() => setSelected(open ? null : c.country)}>
                      {`${open ? "▾" : "▸"} ${c.country} (${c.states.length})`}
                    </button>
                  ) : (
                    c.country
                  )
                }
                width={barWidth(c.count, stats.maxCountryCount)}
                color="#0ea5e9"
                value={`${formatCount(c.count, lang)} (${formatDecimal(c.pct, lang, 1)} %)`}
              />
              {open &&
                c.states.map((s) => (
                  <BarRow
                    key={s.state}
                    label={<span className="stats-region">{s.state}</span>}
                    width={barWidth(s.count, largestState)}
                    color="#6366f1"
                    value={`${formatCount(s.count, lang)} (${formatDecimal(s.pct, lang, 1)} %)`}
                  />
                ))}
            </div>
          );
        })}
        {stats.distinctStateCount > 0 && <p className="stats-hint">{t.statsCountriesClickHint}</p>}
      </StatsCard>
    </>
  );
}
