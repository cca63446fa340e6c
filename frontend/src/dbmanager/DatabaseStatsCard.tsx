import { useMemo } from "react";
import type { CacheRecord } from "../domain/cacheRecord";
import type { DbStatus } from "../domain/dbStatus";
import { cacheTypeBadge } from "../domain/cacheTypes";
import { databaseCounts } from "./databaseCounts";
import { groupDigits } from "../i18n/format";
import { useLanguage, useTexts } from "../ui/context/TextsContext";

/** Key figures of the open collection and its cache types. */
export function DatabaseStatsCard({ dbStatus, caches }: { dbStatus: DbStatus; caches: CacheRecord[] }) {
  const t = useTexts();
  const lang = useLanguage();
  const grouped = (n: number) => groupDigits(n, lang);
  const counts = useMemo(() => databaseCounts(caches, dbStatus.cacheCount), [caches, dbStatus.cacheCount]);
  const tiles: Array<[string, number, boolean]> = [
    [t.statCaches, dbStatus.cacheCount, false],
    [t.statWaypoints, dbStatus.waypointCount, false],
    [t.statLogs, dbStatus.logCount, false],
    [t.statFound, counts.found, true],
    [t.statOpen, counts.open, false],
  ];
  return (
    <section className="db-stats-card">
      <div className="db-kpi-grid">
        {tiles.map(([label, value, accent]) => (
          <div className="db-kpi-tile" key={label}>
            <div className="db-kpi-label">{label}</div>
            <div className={`db-kpi-value${accent ? " is-accent" : ""}`}>{grouped(value)}</div>
          </div>
        ))}
      </div>
      <div className="db-types-bar">
        {counts.types.length === 0 ? (
          <span className="muted-text">{t.noCachesImportedYet}</span>
        ) : (
          counts.types.map(({ type, count }) => {
            const badge = cacheTypeBadge(type);
            return (
              <span className={`type-badge ${badge.colorClass}`} key={type} title={type}>
                {badge.short}: {grouped(count)}
              </span>
            );
          })
        )}
      </div>
    </section>
  );
}
