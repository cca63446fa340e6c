// A row of vertical columns: a value above, the bar, a label below. Shared by
// the placed years, the finds per year with their months and the cumulative curve.
import type { ReactNode } from "react";
import { columnHeight } from "./statsFigures";

export interface Column {
  key: string;
  label: ReactNode;
  value: number;
  top: ReactNode;
  title?: string;
  selected?: boolean;
}

export function ColumnChart({
  columns,
  largest,
  min,
  color,
  onPick,
}: {
  columns: Column[];
  largest: number;
  min: number;
  color?: string;
  onPick?: (key: string) => void;
}) {
  return (
    <div className="stats-columns">
      {columns.map((c) => {
        const bar = <span className="stats-column-bar" style={{ height: `${columnHeight(c.value, largest, min)}%`, background: color }} />;
        return (
          <div key={c.key} className={`stats-column${c.selected ? " is-selected" : ""}`} title={c.title}>
            <span className="stats-column-top">{c.top}</span>
            {onPick ? (
              <button type="button" className="stats-column-track" onClick={() => onPick(c.key)} aria-label={String(c.key)}>
                {bar}
              </button>
            ) : (
              <span className="stats-column-track">{bar}</span>
            )}
            <span className="stats-column-label">{c.label}</span>
          </div>
        );
      })}
    </div>
  );
}
