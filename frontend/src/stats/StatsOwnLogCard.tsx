// The card of the user's own found logs.
import { StatsCard } from "./StatsParts";
import { formatDecimal } from "./statsFormat";

import { useTexts } from "../ui/context/TextsContext";
import type { OwnLogEntry, OwnLogStats } from "../domain/ownLogStats";

interface Props {
  own: OwnLogStats | null;
  loading: boolean;
  lang: string;
  onShowInTable: (gcCode: string) => void;
}

export function StatsOwnLogCard({ own, loading, lang, onShowInTable }: Props) {
  const t = useTexts();
  const has = !!own && own.totalLogs > 0;
  const meta = loading
    ? t.statsOwnLogsLoading
    : has
      ? `${t.statsOwnLogsMeta(own!.totalLogs)}${own!.matchedFinder ? ` (${own!.matchedFinder})` : ""}`
      : "–";
  const entry = (label: string, e: OwnLogEntry | null) =>
    e && (
      <button type="button" className="stats-hl" onClick={() => onShowInTable(e.gcCode)}>
        <span className="stats-hl-label">{label}</span>
        <span className="stats-hl-value">{t.statsOwnLogsWordCount(e.wordCount)}</span>
        <span className="stats-hl-sub">{`${e.gcCode} · ${e.cacheName}`}</span>
        <span className="stats-hl-sub">{`„${e.snippet}“`}</span>
      </button>
    );
  return (
    <StatsCard title={t.statsOwnLogsTitle} meta={meta} id="stats-own-logs">
      {loading ? (
        <p className="stats-hint">{t.statsOwnLogsAnalyzing}</p>
      ) : !has ? (
        <p className="stats-hint">{t.statsOwnLogsEmpty}</p>
      ) : (
        <>
          <dl className="stats-facts">
            <div>
              <dt>{t.statsOwnLogsWordsLabel}</dt>
              <dd>{t.statsOwnLogsWordsText(own!.totalWords, own!.totalChars)}</dd>
            </div>
            <div>
              <dt>{t.statsOwnLogsLengthLabel}</dt>
              <dd>{t.statsOwnLogsLengthText(formatDecimal(own!.avgWords, lang, 1), formatDecimal(own!.medianWords, lang, 1))}</dd>
            </div>
            <div>
              <dt>{t.statsOwnLogsTftcLabel}</dt>
              <dd>{`${own!.tftcCount} (${formatDecimal(own!.tftcPct, lang, 1)} %)`}</dd>
            </div>
          </dl>
          <div className="stats-hl-grid">
            {entry(t.statsOwnLogsLongest, own!.longestLog)}
            {entry(t.statsOwnLogsShortest, own!.shortestLog)}
          </div>
          <div className="stats-chips">
            {own!.topWords.map((w) => (
              <span key={w.word} className="stats-word">{`${w.word} ×${w.count}`}</span>
            ))}
          </div>
        </>
      )}
    </StatsCard>
  );
}
