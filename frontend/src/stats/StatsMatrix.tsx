// The 9 × 9 matrix of difficulty and terrain, a cell opening its finds.
import { useState } from "react";
import { X } from "lucide-react";
import type { FindStatistics } from "./findStatisticsTypes";
import { CacheChips, StatsCard, byFoundDateDesc } from "./StatsParts";
import { formatCount, formatDecimal, formatStep, heatLevel } from "./statsFormat";
import { useTexts } from "../ui/context/TextsContext";

const STEPS = [1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5];

interface Props {
  stats: FindStatistics;
  lang: string;
  onShowInTable: (gcCode: string) => void;
}

export function StatsMatrix({ stats, lang, onShowInTable }: Props) {
  const t = useTexts();
  const [selected, setSelected] = useState<{ d: number; t: number } | null>(null);
  const share = formatDecimal((stats.matrixFilled / 81) * 100, lang, 1);
  const meta = `${stats.matrixFilled} / 81 (${share} %)${stats.matrixLoops > 0 ? ` · ${t.statsKpiMatrixLoops(stats.matrixLoops)}` : ""}`;
  const cell = selected ? stats.matrix[selected.d][selected.t] : null;
  return (
    <StatsCard title={t.statsSectionMatrix} meta={meta} id="stats-matrix">
      <table className="stats-matrix">
        <thead>
          <tr>
            <th>{t.statsMatrixAxisD}</th>
            {STEPS.map((s) => (
              <th key={s}>{formatStep(s, lang)}</th>
            ))}
            <th>{t.statsMatrixSum}</th>
          </tr>
        </thead>
        <tbody>
          {stats.matrix.map((row, di) => (
            <tr key={di}>
              <th>{formatStep(STEPS[di], lang)}</th>
              {row.map((finds, ti) => {
                const n = finds.length;
                const isSelected = selected?.d === di && selected?.t === ti;
                return (
                  <td key={ti}>
                    <button
                      type="button"
                      className={`stats-cell lvl-${heatLevel(n, stats.matrixMaxCell)}${isSelected ? " is-selected" : ""}`}
                      disabled={n === 0}
                      title={t.statsMatrixCellTooltip(formatStep(STEPS[di], lang), formatStep(STEPS[ti], lang), n)}
                      onClick={() => setSelected(isSelected ? null : { d: di, t: ti })}
                    >
                      {n === 0 ? "–" : formatCount(n, lang)}
                    </button>
                  </td>
                );
              })}
              <td className="stats-sum">{formatCount(stats.matrixRowSums[di], lang)}</td>
            </tr>
          ))}
        </tbody>
        <tfoot>
          <tr>
            <th>{t.statsMatrixSum}</th>
            {stats.matrixColSums.map((n, i) => (
              <td key={i} className="stats-sum">
                {formatCount(n, lang)}
              </td>
            ))}
            <td className="stats-sum">{formatCount(stats.matrixTotal, lang)}</td>
          </tr>
        </tfoot>
      </table>
      {selected && cell ? (
        <div className="stats-selection" data-testid="stats-matrix-selection">
          <div className="stats-selection-head">
            <span>{t.statsMatrixSelectionHeader(formatStep(STEPS[selected.d], lang), formatStep(STEPS[selected.t], lang), cell.length)}</span>
            <button type="button" className="icon-btn" aria-label={t.close} title={t.close} onClick={() => setSelected(null)}>
              <X size={14} />
            </button>
          </div>
          <CacheChips caches={byFoundDateDesc(cell)} lang={lang} onShowInTable={onShowInTable} />
        </div>
      ) : (
        <p className="stats-hint">{t.statsMatrixHint}</p>
      )}
    </StatsCard>
  );
}
