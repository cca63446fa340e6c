// The statistics tab: the scope, the find statistics and the own-log figures
// in cards. Its state lives as long as the tab is open.
import { useMemo, useState, type ReactNode } from "react";
import type { CacheRecord } from "../domain/cacheRecord";
import { isLabType } from "../domain/cacheTypes";
import { computeFindStatistics } from "./findStatistics";
import type { HomePoint } from "./findStatisticsTypes";
import { StatsBars } from "./StatsBars";
import { StatsCalendar } from "./StatsCalendar";
import { StatsBadges } from "./StatsBadges";
import { StatsCountriesAndContainers } from "./StatsCountriesAndContainers";
import { StatsDetailsPanel } from "./StatsDetailsPanel";
import { StatsMatrix } from "./StatsMatrix";
import { StatsStreaksAndMilestones } from "./StatsStreaksAndMilestones";
import { StatsTimeCharts } from "./StatsTimeCharts";
import { StatsYears } from "./StatsYears";
import { WholeDates } from "./StatsParts";
import { formatElevation } from "../domain/numbers";
import { formatCount, formatDecimal, formatIsoDate, sharePct } from "./statsFormat";
import { useOwnLogStats } from "./useOwnLogStats";
import { useStatsExport } from "./useStatsExport";
import { StatsExportDialog } from "./StatsExportDialog";
import type { ToastKind } from "../ui/toast/useToast";
import { useTexts } from "../ui/context/TextsContext";

export interface StatisticsTabProps {
  dbStatus: { activePath: string | null; activeName: string | null; cacheCount: number };
  caches: CacheRecord[];
  filteredCaches: CacheRecord[];
  isFiltered: boolean;
  labCacheFinds: number;
  homeCoords: HomePoint | null;
  cacherName: string;
  lang: string;
  onShowInTable: (gcCode: string) => void;
  onBackToCaches: () => void;
  onToast: (kind: ToastKind, text: string) => void;
}

function Kpi({ label, value, sub }: { label: string; value: string; sub?: ReactNode }) {
  return (
    <div className="stats-kpi">
      <span className="stats-kpi-label">{label}</span>
      <span className="stats-kpi-value">{value}</span>
      {sub && <span className="stats-kpi-sub">{typeof sub === "string" ? <WholeDates text={sub} /> : sub}</span>}
    </div>
  );
}

export function StatisticsTab(props: StatisticsTabProps) {
  const { dbStatus, caches, filteredCaches, isFiltered, lang, onShowInTable, onBackToCaches } = props;
  const t = useTexts();
  const [chosenScope, setChosenScope] = useState<"all" | "filtered">("all");
  const scope = chosenScope === "filtered" && isFiltered ? "filtered" : "all";
  const hasFoundLab = useMemo(() => caches.some((c) => c.found && isLabType(c.cacheType ?? "")), [caches]);
  const labFinds = !hasFoundLab && Number.isFinite(props.labCacheFinds) ? Math.max(0, Math.floor(props.labCacheFinds)) : 0;
  const list = scope === "filtered" ? filteredCaches : caches;
  const stats = useMemo(
    () => computeFindStatistics(list, scope === "all" ? labFinds : 0, t.statsLabCacheType, t.statsUnknownLabel, props.homeCoords),
    [list, scope, labFinds, t, props.homeCoords],
  );
  const filteredFoundCodes = useMemo(
    () => (scope === "filtered" ? filteredCaches.filter((c) => c.found).map((c) => c.gcCode) : null),
    [scope, filteredCaches],
  );
  const { ownLogStats, ownLogLoading } = useOwnLogStats({
    activePath: dbStatus.activePath,
    cacheCount: dbStatus.cacheCount,
    cacherName: props.cacherName,
    gcCodes: filteredFoundCodes,
  });

  const exp = useStatsExport({
    stats,
    ownLogStats,
    cacherName: props.cacherName,
    activeName: dbStatus.activeName,
    lang,
    t,
    onToast: props.onToast,
  });

  const allFound = caches.filter((c) => c.found).length;
  const lowFound = caches.length > 0 && allFound / caches.length < 0.7;
  const head = (
    <header className="stats-head">
      <h2>{t.statsTitle}</h2>
      {dbStatus.activeName && <span className="stats-db-pill">{dbStatus.activeName}</span>}
      <span className="stats-head-spacer" />
      {stats.totalFound > 0 && (
        <>
          <button type="button" className="btn" id="stats-profile-html" title={t.statsCopyProfileHtmlTitle} onClick={() => exp.setDialogOpen(true)}>
            {exp.copied ? t.statsCopiedShort : t.statsCopyProfileHtmlBtn}
          </button>
          <button type="button" className="btn" id="stats-open-export" title={t.statsExportHtmlTitle} disabled={exp.exporting} onClick={() => exp.setDialogOpen(true)}>
            {t.statsExportHtmlBtn}
          </button>
        </>
      )}
      <button type="button" className="btn" onClick={onBackToCaches}>
        {t.statsBackToCaches}
      </button>
    </header>
  );
  const scopeSwitch = isFiltered && (
    <div className="stats-scope" role="group" data-testid="stats-scope">
      <button type="button" className={scope === "all" ? "is-active" : ""} onClick={() => setChosenScope("all")}>
        {`${t.statsScopeAll} (${formatCount(allFound + labFinds, lang)})`}
      </button>
      <button type="button" className={scope === "filtered" ? "is-active" : ""} onClick={() => setChosenScope("filtered")}>
        {`${t.statsScopeFiltered} (${formatCount(filteredCaches.filter((c) => c.found).length, lang)})`}
      </button>
    </div>
  );
  const banner = lowFound && (
    <div className="stats-banner" role="status" data-testid="stats-low-found">
      <strong>{t.statsLowFoundWarning}</strong> {t.statsLowFoundRatio(allFound, caches.length, formatDecimal(sharePct(allFound, caches.length), lang, 1))}
    </div>
  );

  if (stats.totalFound === 0) {
    return (
      <div className="stats-tab" id="stats-tab">
        {head}
        {scopeSwitch}
        {banner}
        <div className="empty-state-card" data-testid="stats-empty">
          <h3>{t.statsNoFoundTitle}</h3>
          <p>{t.statsNoFoundDesc}</p>
          {scope === "filtered" && (allFound > 0 || labFinds > 0) && (
            <button type="button" className="btn" onClick={() => setChosenScope("all")}>
              {t.statsSwitchToAll}
            </button>
          )}
        </div>
      </div>
    );
  }

  const foundShare = formatDecimal(sharePct(stats.dbFoundCount, stats.totalInScope), lang, 1);
  return (
    <div className="stats-tab" id="stats-tab">
      {head}
      {scopeSwitch}
      {banner}
      <div className="stats-kpis" data-testid="stats-kpis">
        <Kpi
          label={t.statsKpiFound}
          value={formatCount(stats.totalFound, lang)}
          sub={
            stats.appliedLabFinds > 0
              ? t.statsKpiWithLabs(stats.dbFoundCount, stats.appliedLabFinds)
              : `${t.statsKpiOfTotal(stats.totalInScope)} (${foundShare} %)`
          }
        />
        <Kpi label={t.statsKpiMatrix} value={`${stats.matrixFilled} / 81`} sub={`${formatDecimal((stats.matrixFilled / 81) * 100, lang, 1)} %`} />
        <Kpi label={t.statsKpiCalendar366} value={`${stats.calendarFilled} / 366`} sub={`${formatDecimal((stats.calendarFilled / 366) * 100, lang, 1)} %`} />
        <Kpi
          label={t.statsStreakLongest}
          value={stats.longestStreak ? `${formatCount(stats.longestStreak.days, lang)} ${t.statsDaysUnit}` : "–"}
          sub={`${t.statsRecordDay}: ${stats.recordDay ? formatCount(stats.recordDay.count, lang) : "–"}`}
        />
        <Kpi label={t.statsKpiAvgDt} value={`${formatDecimal(stats.avgD, lang)} / ${formatDecimal(stats.avgT, lang)}`} sub="D / T" />
        <Kpi
          label={t.statsKpiYears}
          value={formatCount(stats.withDate, lang)}
          sub={stats.firstIso && stats.lastIso ? `${formatIsoDate(stats.firstIso, lang)} – ${formatIsoDate(stats.lastIso, lang)}` : t.statsKpiNoDate(stats.withoutDate)}
        />
        <Kpi
          label={t.statsKpiTypes}
          value={formatCount(stats.byType.length, lang)}
          sub={stats.byType[0] ? `${stats.byType[0].meta.short}: ${formatCount(stats.byType[0].count, lang)}` : undefined}
        />
        {stats.elevationCount > 0 && stats.highestCache && stats.lowestCache && (
          <Kpi
            label={t.statsKpiElevation}
            value={`${formatElevation(stats.highestCache.elevation, lang)} max`}
            sub={
              <>
                <button type="button" className="stats-link" onClick={() => onShowInTable(stats.highestCache!.gcCode)}>{`▲ ${stats.highestCache.gcCode}`}</button>{" "}
                <button type="button" className="stats-link" onClick={() => onShowInTable(stats.lowestCache!.gcCode)}>{`▼ ${formatElevation(stats.lowestCache.elevation, lang)}`}</button>
                {` Ø ${formatElevation(stats.elevationAvg, lang)}`}
              </>
            }
          />
        )}
      </div>
      <StatsBadges stats={stats} lang={lang} onShowInTable={onShowInTable} />
      <StatsBars stats={stats} lang={lang} />
      <StatsStreaksAndMilestones stats={stats} lang={lang} onShowInTable={onShowInTable} />
      <StatsMatrix key={`m-${scope}`} stats={stats} lang={lang} onShowInTable={onShowInTable} />
      <StatsCalendar key={`c-${scope}`} stats={stats} lang={lang} onShowInTable={onShowInTable} />
      <StatsCountriesAndContainers key={`k-${scope}`} stats={stats} lang={lang} />
      <StatsYears key={`y-${scope}`} stats={stats} lang={lang} />
      <StatsTimeCharts stats={stats} lang={lang} onShowInTable={onShowInTable} />
      <StatsDetailsPanel stats={stats} ownLogStats={ownLogStats} ownLogLoading={ownLogLoading} lang={lang} onShowInTable={onShowInTable} />
      {exp.dialogOpen && (
        <StatsExportDialog
          stats={stats}
          ownLogStats={ownLogStats}
          cacherName={props.cacherName}
          options={exp.options}
          exporting={exp.exporting}
          copied={exp.copied}
          onChangeOptions={exp.setOptions}
          onCopyProfileHtml={exp.copyProfileHtml}
          onExportStandaloneHtml={exp.exportStandaloneHtml}
          onClose={() => exp.setDialogOpen(false)}
        />
      )}
    </div>
  );
}
