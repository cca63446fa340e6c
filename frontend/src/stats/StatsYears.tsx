// Finds per year; a year's column opens its twelve months.
import { useState } from "react";
import type { FindStatistics } from "./findStatisticsTypes";
import { ColumnChart } from "./StatsColumns";
import { StatsCard } from "./StatsParts";
import { formatCount } from "./statsFormat";
import { useTexts } from "../ui/context/TextsContext";

export function StatsYears({ stats, lang }: { stats: FindStatistics; lang: string }) {
  const t = useTexts();
  const [year, setYear] = useState<number | null>(null);
  const years = stats.years;
  const meta = years.length > 0 ? `${years[0].year} – ${years[years.length - 1].year}` : "–";
  const picked = years.find((y) => y.year === year) ?? null;
  const noDate = stats.withoutDate > 0 ? t.statsYearNoDateNote(stats.withoutDate) : null;
  return (
    <StatsCard title={t.statsSectionByYear} meta={meta} id="stats-years">
      {years.length === 0 ? (
        <p className="stats-hint">{t.statsNoFoundDates}</p>
      ) : (
        <>
          <ColumnChart
            columns={years.map((y) => ({
              key: String(y.year),
              label: String(y.year),
              value: y.count,
              top: formatCount(y.count, lang),
              selected: y.year === year,
            }))}
            largest={stats.maxYearCount}
            min={4}
            onPick={(key) => setYear(Number(key) === year ? null : Number(key))}
          />
          {picked ? (
            <div className="stats-selection" data-testid="stats-year-months">
              <div className="stats-selection-head">
                <span>{t.statsYearMonthsTitle(String(picked.year), picked.count)}</span>
                <button type="button" className="btn" onClick={() => setYear(null)}>
                  {t.statsShowAllYears}
                </button>
              </div>
              <ColumnChart
                columns={picked.months.map((n, i) => ({ key: String(i), label: t.statsMonthsShort[i], value: n, top: n > 0 ? formatCount(n, lang) : "–" }))}
                largest={Math.max(1, ...picked.months)}
                min={6}
              />
              {noDate && <p className="stats-hint">{noDate}</p>}
            </div>
          ) : (
            <p className="stats-hint">{noDate ? `${t.statsYearClickHint} · ${noDate}` : t.statsYearClickHint}</p>
          )}
        </>
      )}
    </StatsCard>
  );
}
