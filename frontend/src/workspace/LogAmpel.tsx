import { Wrench } from "lucide-react";
import type { CacheRecord } from "../domain/cacheRecord";
import type { UiTextTable } from "../i18n/uiTexts";
import { logClass } from "../domain/logs";

export function EmptyMark() {
  return <span className="wp-empty">–</span>;
}

/** The tooltip lines of the strip: the logs newest first, then the DNF streak and maintenance notes. */
export function logAmpelTooltip(cache: Pick<CacheRecord, "recentLogs" | "consecutiveDnfCount" | "hasNeedsMaintenance">, t: UiTextTable): string {
  const lines: string[] = [];
  const logs = cache.recentLogs ?? [];
  if (logs.length > 0) {
    lines.push(t.logAmpelTooltipHeader);
    for (const l of logs) lines.push(`${l.logDate || "?"} · ${l.logType}${l.finder ? ` · ${l.finder}` : ""}`);
  }
  if (cache.consecutiveDnfCount >= 2) lines.push(t.logAmpelDnfStreakNote(cache.consecutiveDnfCount));
  if (cache.hasNeedsMaintenance) lines.push(t.logAmpelNeedsMaintNote);
  return lines.join("\n");
}

/** The recent logs as coloured dots, newest leftmost, with the maintenance wrench. */
export function LogAmpel({ cache, t }: { cache: CacheRecord; t: UiTextTable }) {
  const logs = cache.recentLogs ?? [];
  if (logs.length === 0 && !cache.hasNeedsMaintenance) return <EmptyMark />;
  return (
    <span className="log-ampel-wrap" title={logAmpelTooltip(cache, t)}>
      <span className="log-ampel-dots">
        {logs.map((l, i) => (
          <span key={i} className={`log-ampel-dot tone-${logClass(l.logType)}`} />
        ))}
      </span>
      {cache.hasNeedsMaintenance && <Wrench size={10} className="log-ampel-maint-badge" aria-label={t.logAmpelNeedsMaintNote} />}
    </span>
  );
}
