// The country map above the list of countries with their regions, then the
// containers and the finds by placed year.
import { useState } from "react";
import type { FindStatistics } from "./findStatisticsTypes";
import { StatsCountryMap } from "./StatsCountryMap";
import { BarRow, StatsCard } from "./StatsParts";
import { ColumnChart } from "./StatsColumns";
import { barWidth, formatCount, formatDecimal } from "./statsFormat";
import { useTexts } from "../ui/context/TextsContext";

function Countries({ stats, lang }: { stats: FindStatistics; lang: string }) {
  const t = useTexts();
  const first = stats.byCountry[0];
  const [selected, setSelected] = useState<string | null>(first && first.states.length > 0 ? first.country : null);
  if (stats.byCountry.length === 0) return null;
  return (
    <>
      <StatsCountryMap stats={stats} lang={lang} selected={selected} onSelect={setSelected} />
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

function Containers({ stats, lang }: { stats: FindStatistics; lang: string }) {
  const t = useTexts();
  if (stats.byContainer.length === 0) return null;
  const sum = stats.byContainer.reduce((n, c) => n + c.count, 0);
  return (
    <StatsCard title={t.statsSectionContainers} meta={formatCount(sum, lang)} id="stats-containers">
      {stats.byContainer.map((c) => (
        <BarRow
          key={c.container}
          label={c.container}
          width={barWidth(c.count, stats.maxContainerCount)}
          color={c.color}
          value={`${formatCount(c.count, lang)} (${formatDecimal(c.pct, lang, 1)} %)`}
        />
      ))}
    </StatsCard>
  );
}

function PlacedYears({ stats, lang }: { stats: FindStatistics; lang: string }) {
  const t = useTexts();
  const years = stats.byPlacedYear;
  const meta = years.length > 0 ? `${years[0].year} – ${years[years.length - 1].year}` : "–";
  return (
    <StatsCard title={t.statsSectionPlacedYear} meta={meta} id="stats-placed-years">
      {years.length === 0 ? (
        <p className="stats-hint">{t.statsNoPlacedDates}</p>
      ) : (
        <ColumnChart
          columns={years.map((y) => ({ key: String(y.year), label: String(y.year), value: y.count, top: formatCount(y.count, lang) }))}
          largest={stats.maxPlacedYearCount}
          min={4}
        />
      )}
    </StatsCard>
  );
}

export function StatsCountriesAndContainers({ stats, lang }: { stats: FindStatistics; lang: string }) {
  return (
    <>
      <Countries stats={stats} lang={lang} />
      <div className="stats-row-2">
        <Containers stats={stats} lang={lang} />
        <PlacedYears stats={stats} lang={lang} />
      </div>
    </>
  );
}
