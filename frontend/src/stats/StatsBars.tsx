// Finds by type beside the difficulty and terrain bars.
import type { FindStatistics } from "./findStatisticsTypes";
import { BarRow, StatsCard } from "./StatsParts";
import { barWidth, formatCount, formatDecimal, formatStep, sharePct } from "./statsFormat";
import { useTexts } from "../ui/context/TextsContext";

const STEPS = [1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5];

interface Props {
  stats: FindStatistics;
  lang: string;
}

function StepBars({ title, counts, largest, avg, stats, lang }: { title: string; counts: number[]; largest: number; avg: number | null; stats: FindStatistics; lang: string }) {
  return (
    <StatsCard title={title} meta={`Ø ${formatDecimal(avg, lang)}`}>
      {counts.map((n, i) => (
        <BarRow
          key={i}
          label={formatStep(STEPS[i], lang)}
          width={barWidth(n, largest)}
          value={`${formatCount(n, lang)} (${formatDecimal(sharePct(n, stats.dbFoundCount), lang, 1)} %)`}
        />
      ))}
    </StatsCard>
  );
}

export function StatsBars({ stats, lang }: Props) {
  const t = useTexts();
  return (
    <div className="stats-row-2">
      <StatsCard title={t.statsSectionByType} meta={formatCount(stats.byType.length, lang)} id="stats-types">
        {stats.byType.map((e) => (
          <BarRow
            key={e.type}
            label={e.type}
            width={Math.max(2, (e.count / stats.maxTypeCount) * 100)}
            color={e.meta.hex}
            value={`${formatCount(e.count, lang)} (${formatDecimal(e.pct, lang, 1)} %)`}
          />
        ))}
      </StatsCard>
      <div className="stats-row-2">
        <StepBars title={t.statsSectionDifficulty} counts={stats.dCounts} largest={stats.maxDCount} avg={stats.avgD} stats={stats} lang={lang} />
        <StepBars title={t.statsSectionTerrain} counts={stats.tCounts} largest={stats.maxTCount} avg={stats.avgT} stats={stats} lang={lang} />
      </div>
    </div>
  );
}
