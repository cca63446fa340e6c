// The Jasmer grid, years by month with the cumulative curve, finds by
// weekday, and the elevation and distance figures.
import type { ReactNode } from "react";
import { formatDistance, formatElevation } from "../domain/numbers";
import type { Band, CacheAt, FindStatistics } from "./findStatisticsTypes";
import { ColumnChart } from "./StatsColumns";
import { BarRow, StatsCard } from "./StatsParts";
import { largestMonthCell, thousandsLabel } from "./statsFigures";
import { barWidth, formatCount, formatDecimal, heatLevel } from "./statsFormat";
import { useTexts } from "../ui/context/TextsContext";

interface Props {
  stats: FindStatistics;
  lang: string;
  onShowInTable: (gcCode: string) => void;
}

interface HeatRow {
  year: number;
  months: Array<number | null>;
  sum: number;
}

function YearMonthTable({ rows, largest, lang, id }: { rows: HeatRow[]; largest: number; lang: string; id: string }) {
  const t = useTexts();
  return (
    <div className="stats-table-scroll">
      <table className="stats-matrix stats-year-table" data-testid={id}>
        <thead>
          <tr>
            <th>{t.statsYearHead}</th>
            {t.statsMonthsShort.map((m) => (
              <th key={m}>{m}</th>
            ))}
            <th>{t.statsMatrixSum}</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((r) => (
            <tr key={r.year}>
              <th>{r.year}</th>
              {r.months.map((n, i) =>
                n === null ? (
                  <td key={i} className="stats-cell-none" />
                ) : (
                  <td key={i}>
                    <span className={`stats-cell stats-heat lvl-${heatLevel(n, largest)}`} title={`${t.statsMonthsShort[i]} ${r.year}: ${formatCount(n, lang)}`}>
                      {n === 0 ? "–" : formatCount(n, lang)}
                    </span>
                  </td>
                ),
              )}
              <td className="stats-sum">{formatCount(r.sum, lang)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

function BandRows({ bands, largest, lang }: { bands: Band[]; largest: number; lang: string }) {
  return (
    <>
      {bands.map((b) => (
        <BarRow
          key={b.key}
          label={lang === "de" ? b.labelDe : b.labelEn}
          width={barWidth(b.count, largest)}
          color={b.color}
          value={`${formatCount(b.count, lang)} (${formatDecimal(b.pct, lang, 1)} %)`}
        />
      ))}
    </>
  );
}

function FactRow({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div>
      <dt>{label}</dt>
      <dd>{children}</dd>
    </div>
  );
}

function CacheRef({ value, at, onShowInTable }: { value?: string; at: CacheAt["cache"]; onShowInTable: (gcCode: string) => void }) {
  return (
    <>
      {value && (
        <>
          <strong>{value}</strong>
          {" · "}
        </>
      )}
      <button type="button" className="stats-link stats-chip-code" onClick={() => onShowInTable(at.gcCode)}>
        {at.gcCode}
      </button>
      {` (${at.name})`}
    </>
  );
}

export function StatsTimeCharts({ stats, lang, onShowInTable }: Props) {
  const t = useTexts();
  const j = stats.jasmer;
  const largestCumulative = Math.max(1, ...stats.cumulativeByYear.map((c) => c.cumulative));
  const dist = stats.distanceStats;
  return (
    <>
      {j.rows.length > 0 && (
        <StatsCard title={t.statsJasmerTitle} meta={`${formatCount(j.filled, lang)} / ${formatCount(j.total, lang)} (${formatDecimal((j.filled / Math.max(1, j.total)) * 100, lang, 1)} %)`} id="stats-jasmer">
          <YearMonthTable
            rows={j.rows.map((r) => ({ year: r.year, months: r.months, sum: r.months.reduce<number>((n, m) => n + (m ?? 0), 0) }))}
            largest={j.maxCell}
            lang={lang}
            id="stats-jasmer-table"
          />
        </StatsCard>
      )}
      {stats.years.length > 0 && (
        <div className="stats-row-2">
          <StatsCard title={t.statsYearMonthTitle} meta={t.statsYearsMeta(stats.years.length)} id="stats-year-month">
            <YearMonthTable
              rows={stats.years.map((y) => ({ year: y.year, months: y.months, sum: y.count }))}
              largest={largestMonthCell(stats.years)}
              lang={lang}
              id="stats-year-month-table"
            />
          </StatsCard>
          <StatsCard title={t.statsCumulativeTitle} meta={formatCount(stats.withDate, lang)} id="stats-cumulative">
            <ColumnChart
              columns={stats.cumulativeByYear.map((c) => ({
                key: String(c.year),
                label: String(c.year).slice(2),
                value: c.cumulative,
                top: thousandsLabel(c.cumulative, lang),
                title: `${c.year}: ${formatCount(c.cumulative, lang)} (+${formatCount(c.count, lang)})`,
              }))}
              largest={largestCumulative}
              min={4}
            />
          </StatsCard>
        </div>
      )}
      <div className="stats-row-2">
        {stats.withDate > 0 && (
          <StatsCard title={t.statsWeekdayTitle} id="stats-weekdays">
            {stats.byWeekday.map((d) => (
              <BarRow
                key={d.dayIndex}
                label={t.statsWeekdayNames[d.dayIndex]}
                width={barWidth(d.count, stats.maxWeekdayCount)}
                color={d.dayIndex >= 5 ? "#10b981" : "#3b82f6"}
                value={`${formatCount(d.count, lang)} (${formatDecimal(d.pct, lang, 1)} %)`}
              />
            ))}
          </StatsCard>
        )}
        {stats.elevationCount > 0 && stats.highestCache && stats.lowestCache && (
          <StatsCard title={t.statsElevationTitle} meta={t.statsCachesMeta(stats.elevationCount)} id="stats-elevation">
            <dl className="stats-facts">
              <FactRow label={t.statsHighestFind}>
                <CacheRef value={formatElevation(stats.highestCache.elevation, lang)} at={stats.highestCache} onShowInTable={onShowInTable} />
              </FactRow>
              <FactRow label={t.statsLowestFind}>
                <CacheRef value={formatElevation(stats.lowestCache.elevation, lang)} at={stats.lowestCache} onShowInTable={onShowInTable} />
              </FactRow>
              <FactRow label={t.statsAvgElevation}>{formatElevation(stats.elevationAvg, lang)}</FactRow>
            </dl>
            <BandRows bands={stats.elevationBands} largest={stats.maxElevationBandCount} lang={lang} />
          </StatsCard>
        )}
        {dist && (
          <StatsCard title={t.statsDistanceTitle} meta={t.statsCachesMeta(dist.count)} id="stats-distance">
            <dl className="stats-facts">
              <FactRow label={t.statsFarthestFind}>
                <CacheRef value={formatDistance(dist.farthest.km, lang)} at={dist.farthest.cache} onShowInTable={onShowInTable} />
              </FactRow>
              <FactRow label={t.statsNearestFind}>
                <CacheRef value={dist.nearest.km >= 1 ? formatDistance(dist.nearest.km, lang) : undefined} at={dist.nearest.cache} onShowInTable={onShowInTable} />
              </FactRow>
              <FactRow label={t.statsAvgDistance}>{formatDistance(dist.avgKm, lang)}</FactRow>
            </dl>
            <BandRows bands={dist.bands} largest={dist.maxBandCount} lang={lang} />
          </StatsCard>
        )}
      </div>
    </>
  );
}

