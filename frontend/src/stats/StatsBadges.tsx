// The badge cards: finds tier, matrix and calendar coverage, Jasmer, the
// longest streak, countries, the highest and the farthest find.
import type { ReactNode } from "react";
import { formatDistance, formatElevation } from "../domain/numbers";
import type { FindStatistics } from "./findStatisticsTypes";
import { coverageSub, findsTier, tierName } from "./statsFigures";
import { formatCount, formatIsoDate } from "./statsFormat";
import { useTexts } from "../ui/context/TextsContext";

interface Props {
  stats: FindStatistics;
  lang: string;
  onShowInTable: (gcCode: string) => void;
}

function Badge({ title, value, sub, color, onClick, hint }: { title: string; value: ReactNode; sub: ReactNode; color?: string; onClick?: () => void; hint?: string }) {
  const body = (
    <>
      <span className="stats-kpi-label">{title}</span>
      <span className="stats-kpi-value" style={color ? { color } : undefined}>
        {value}
      </span>
      <span className="stats-kpi-sub">{sub}</span>
    </>
  );
  return onClick ? (
    <button type="button" className="stats-kpi stats-badge" onClick={onClick} title={hint}>
      {body}
    </button>
  ) : (
    <div className="stats-kpi stats-badge">{body}</div>
  );
}

export function StatsBadges({ stats, lang, onShowInTable }: Props) {
  const t = useTexts();
  const tier = findsTier(stats.totalFound);
  const j = stats.jasmer;
  const high = stats.highestCache;
  const far = stats.distanceStats?.farthest;
  return (
    <div className="stats-kpis" data-testid="stats-badges">
      <Badge title={t.statsBadgeTier} value={tierName(tier.key, t)} color={tier.color} sub={formatCount(stats.totalFound, lang)} />
      <Badge title={t.statsBadgeMatrix} value={`${stats.matrixFilled} / 81`} sub={coverageSub(stats.matrixFilled, 81, stats.matrixLoops, t)} />
      <Badge title={t.statsBadgeCalendar} value={`${stats.calendarFilled} / 366`} sub={coverageSub(stats.calendarFilled, 366, stats.calendarLoops, t)} />
      {j.total > 0 && (
        <Badge title={t.statsBadgeJasmer} value={`${formatCount(j.filled, lang)} / ${formatCount(j.total, lang)}`} sub={coverageSub(j.filled, j.total, 0, t)} />
      )}
      {stats.longestStreak && (
        <Badge
          title={t.statsStreakLongest}
          value={`${formatCount(stats.longestStreak.days, lang)} ${t.statsDaysUnit}`}
          sub={formatIsoDate(stats.longestStreak.startIso, lang)}
        />
      )}
      {stats.distinctCountryCount > 0 && (
        <Badge
          title={t.statsBadgeCountries}
          value={formatCount(stats.distinctCountryCount, lang)}
          sub={stats.distinctStateCount > 0 ? t.statsBadgeRegions(stats.distinctStateCount) : t.statsBadgeExplorer}
        />
      )}
      {high && high.elevation !== null && Number.isFinite(high.elevation) && (
        <Badge title={t.statsHighestFind} value={formatElevation(high.elevation, lang)} sub={high.gcCode} onClick={() => onShowInTable(high.gcCode)} hint={t.statsOpenInTable} />
      )}
      {far && (
        <Badge title={t.statsFarthestFind} value={formatDistance(far.km, lang)} sub={far.cache.gcCode} onClick={() => onShowInTable(far.cache.gcCode)} hint={t.statsOpenInTable} />
      )}
    </div>
  );
}
