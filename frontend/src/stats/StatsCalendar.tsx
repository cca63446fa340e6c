// The 366-day calendar of find dates, a day opening its finds.
import { useState } from "react";
import { X } from "lucide-react";
import { DAYS_PER_MONTH } from "./findDates";
import type { FindStatistics } from "./findStatisticsTypes";
import { CacheChips, StatsCard, byFoundDateDesc } from "./StatsParts";
import { formatCount, formatDecimal, heatLevel } from "./statsFormat";
import { useTexts } from "../ui/context/TextsContext";

interface Props {
  stats: FindStatistics;
  lang: string;
  onShowInTable: (gcCode: string) => void;
}

export function StatsCalendar({ stats, lang, onShowInTable }: Props) {
  const t = useTexts();
  const [selected, setSelected] = useState<{ m: number; d: number } | null>(null);
  const share = formatDecimal((stats.calendarFilled / 366) * 100, lang, 1);
  const tail =
    stats.calendarLoops > 0
      ? ` · ${t.statsKpiMatrixLoops(stats.calendarLoops)}`
      : stats.calendarFilled < 366
        ? ` · ${t.statsCalendarMissing(366 - stats.calendarFilled)}`
        : "";
  const selectedCell = selected ? stats.calendar[selected.m][selected.d] : null;
  return (
    <StatsCard title={t.statsSectionCalendar366} meta={`${stats.calendarFilled} / 366 (${share} %)${tail}`} id="stats-calendar">
      {stats.withDate === 0 ? (
        <p className="stats-hint">{t.statsNoFoundDates}</p>
      ) : (
        <>
          <table className="stats-calendar">
            <thead>
              <tr>
                <th />
                {Array.from({ length: 31 }, (_, i) => (
                  <th key={i}>{i + 1}</th>
                ))}
                <th>{t.statsMatrixSum}</th>
              </tr>
            </thead>
            <tbody>
              {stats.calendar.map((days, m) => {
                const filled = days.filter((c) => c && c.length > 0).length;
                return (
                  <tr key={m}>
                    <th>{t.statsMonthsShort[m]}</th>
                    {days.map((finds, d) => {
                      if (finds === null) return <td key={d} className="stats-cell-none" />;
                      const n = finds.length;
                      const isSelected = selected?.m === m && selected?.d === d;
                      return (
                        <td key={d}>
                          <button
                            type="button"
                            className={`stats-cell lvl-${heatLevel(n, stats.calendarMaxCell)}${m === 1 && d === 28 ? " is-leap" : ""}${isSelected ? " is-selected" : ""}`}
                            disabled={n === 0}
                            title={t.statsCalendarCellTooltip(t.statsMonthsShort[m], d + 1, n)}
                            onClick={() => setSelected(isSelected ? null : { m, d })}
                          >
                            {n === 0 ? "" : formatCount(n, lang)}
                          </button>
                        </td>
                      );
                    })}
                    <td className="stats-sum">{`${filled}/${DAYS_PER_MONTH[m]}`}</td>
                  </tr>
                );
              })}
            </tbody>
          </table>
          {selected && selectedCell ? (
            <div className="stats-selection" data-testid="stats-calendar-selection">
              <div className="stats-selection-head">
                <span>{t.statsCalendarSelectionHeader(t.statsMonthsShort[selected.m], selected.d + 1, selectedCell.length)}</span>
                <button type="button" className="icon-btn" aria-label={t.close} title={t.close} onClick={() => setSelected(null)}>
                  <X size={14} />
                </button>
              </div>
              <CacheChips caches={byFoundDateDesc(selectedCell)} lang={lang} onShowInTable={onShowInTable} />
            </div>
          ) : (
            <p className="stats-hint">{t.statsCalendarHint}</p>
          )}
        </>
      )}
    </StatsCard>
  );
}
