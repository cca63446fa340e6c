// Streaks, records and periods beside the milestones.
import { useState } from "react";
import { isLabType } from "../domain/cacheTypes";
import type { FindStatistics, Period } from "./findStatisticsTypes";
import { dayRecordRows, daysText, last365Text, overallAverageText, rangeText, weekText } from "./statsPeriodTexts";
import { CacheChips, StatsCard, TypeBadge, WholeDates } from "./StatsParts";
import { formatCount, formatDecimal, formatIsoDate } from "./statsFormat";
import { useTexts } from "../ui/context/TextsContext";

interface Props {
  stats: FindStatistics;
  lang: string;
  onShowInTable: (gcCode: string) => void;
}

function Highlight({ label, value, sub, onClick, title }: { label: string; value: string; sub?: string; onClick?: () => void; title?: string }) {
  const body = (
    <>
      <span className="stats-hl-label">{label}</span>
      <span className="stats-hl-value"><WholeDates text={value} /></span>
      {sub && <span className="stats-hl-sub"><WholeDates text={sub} /></span>}
    </>
  );
  return onClick ? (
    <button type="button" className="stats-hl" onClick={onClick} title={title}>
      {body}
    </button>
  ) : (
    <div className="stats-hl">{body}</div>
  );
}

export function StatsStreaksAndMilestones({ stats, lang, onShowInTable }: Props) {
  const t = useTexts();
  const [showRecord, setShowRecord] = useState(false);
  const days = (n: number) => daysText(n, lang, t);
  const range = rangeText;
  const streak = (p: Period | null) => (p ? days(p.days) : "–");
  const rows: Array<[string, string]> = [[t.statsLast365, last365Text(stats, lang, t)]];
  const average = overallAverageText(stats, lang, t);
  if (average) rows.push([t.statsOverallAverage, average]);
  rows.push(...dayRecordRows(stats, lang, t));
  const week = stats.bestWeek;
  return (
    <div className="stats-row-2">
      <StatsCard title={t.statsSectionStreaks} meta={t.statsActiveDaysMeta(stats.activeDays)} id="stats-streaks">
        {stats.withDate === 0 ? (
          <p className="stats-hint">{t.statsNoFoundDates}</p>
        ) : (
          <>
            <div className="stats-hl-grid">
              <Highlight label={t.statsStreakLongest} value={streak(stats.longestStreak)} sub={stats.longestStreak ? range(stats.longestStreak, lang) : undefined} />
              <Highlight
                label={t.statsStreakCurrent}
                value={stats.currentStreak ? streak(stats.currentStreak) : t.statsStreakInactive}
                sub={stats.currentStreak ? range(stats.currentStreak, lang) : undefined}
              />
              {stats.recordDay && (
                <Highlight
                  label={t.statsRecordDay}
                  value={`${formatCount(stats.recordDay.count, lang)} ${t.statsFindsUnit}`}
                  sub={formatIsoDate(stats.recordDay.iso, lang)}
                  title={t.statsRecordDayClickHint}
                  onClick={() => setShowRecord((v) => !v)}
                />
              )}
              <Highlight label={t.statsAvgPerDay} value={formatDecimal(stats.avgPerActiveDay, lang)} sub={t.statsActiveDaysMeta(stats.activeDays)} />
              <Highlight
                label={t.statsLongestGap}
                value={stats.longestGap ? days(stats.longestGap.days) : `0 ${t.statsDaysUnit}`}
                sub={stats.longestGap ? range(stats.longestGap, lang) : undefined}
              />
              {stats.oldestPlacedCache && (
                <Highlight
                  label={t.statsOldestCache}
                  value={formatIsoDate(stats.oldestPlacedCache.iso, lang)}
                  sub={`${stats.oldestPlacedCache.cache.gcCode} · ${stats.oldestPlacedCache.cache.name}`}
                  onClick={() => onShowInTable(stats.oldestPlacedCache!.cache.gcCode)}
                />
              )}
              {stats.bestMonth && (
                <Highlight
                  label={t.statsBestMonth}
                  value={`${formatCount(stats.bestMonth.count, lang)} ${t.statsFindsUnit}`}
                  sub={`${t.statsMonthsShort[stats.bestMonth.month - 1]} ${stats.bestMonth.year}`}
                />
              )}
              {week && (
                <Highlight
                  label={t.statsBestWeek}
                  value={`${formatCount(week.count, lang)} ${t.statsFindsUnit}`}
                  sub={`${weekText(week, t)} (${formatIsoDate(week.startIso, lang)} – ${formatIsoDate(week.endIso, lang)})`}
                />
              )}
            </div>
            <dl className="stats-facts">
              {rows.map(([label, value]) => (
                <div key={label}>
                  <dt>{label}</dt>
                  <dd><WholeDates text={value} /></dd>
                </div>
              ))}
            </dl>
            {showRecord && stats.recordDay && (
              <div className="stats-selection" data-testid="stats-record-day">
                <div className="stats-selection-head">{t.statsRecordDayHeader(formatIsoDate(stats.recordDay.iso, lang), stats.recordDay.count)}</div>
                <CacheChips caches={stats.recordDay.caches} lang={lang} showDate={false} onShowInTable={onShowInTable} />
              </div>
            )}
          </>
        )}
      </StatsCard>
      <StatsCard title={t.statsSectionMilestones} meta={stats.milestones.length ? formatCount(stats.milestones.length, lang) : "–"} id="stats-milestones">
        {stats.milestones.length === 0 ? (
          <p className="stats-hint">{t.statsNoFoundDates}</p>
        ) : (
          <div className="stats-milestones">
            {stats.milestones.map((m) => (
              <button type="button" key={m.number} className="stats-milestone" onClick={() => onShowInTable(m.cache.gcCode)}>
                <span className="stats-ms-number">#{formatCount(m.number, lang)}</span>
                <span className="stats-ms-date">{formatIsoDate(m.iso, lang)}</span>
                <TypeBadge type={m.cache.cacheType} />
                <span className="stats-ms-code">{isLabType(m.cache.cacheType) ? "LAB" : m.cache.gcCode}</span>
                <span className="stats-ms-name">{m.cache.name}</span>
              </button>
            ))}
          </div>
        )}
      </StatsCard>
    </div>
  );
}
