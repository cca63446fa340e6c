// The two export actions of the statistics tab: the profile HTML to the
// clipboard and the standalone page through the save dialog.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../host/errorText";
import { invoke, saveDialog } from "../host/adapter";
import type { ToastKind } from "../ui/toast/useToast";
import type { UiTextTable } from "../i18n/uiTexts";
import type { FindStatistics } from "./findStatisticsTypes";
import { DEFAULT_STATS_EXPORT_OPTIONS, type StatsExportOptions } from "./statsExportOptions";
import { profileStatsHtml, standaloneStatsHtml } from "./statsHtml";
import type { OwnLogStats } from "../domain/ownLogStats";

export interface StatsExportInput {
  stats: FindStatistics;
  ownLogStats: OwnLogStats | null;
  cacherName: string;
  activeName: string | null;
  lang: string;
  t: UiTextTable;
  onToast: (kind: ToastKind, text: string) => void;
}

/** The page's default file name: the collection's name, or "geocaches" without one. */
export function statsFileName(activeName: string | null): string {
  const base = (activeName ?? "").trim();
  return `${base || "geocaches"}_statistics.html`;
}

export function useStatsExport(input: StatsExportInput) {
  const latest = useRef(input);
  latest.current = input;
  const [dialogOpen, setDialogOpen] = useState(false);
  const [options, setOptions] = useState<StatsExportOptions>(DEFAULT_STATS_EXPORT_OPTIONS);
  const [exporting, setExporting] = useState(false);
  const [copied, setCopied] = useState(false);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const running = useRef(false);
  useEffect(() => () => {
    if (copiedTimer.current) clearTimeout(copiedTimer.current);
  }, []);

  const copyProfileHtml = useCallback(async () => {
    const { stats, ownLogStats, cacherName, lang, t, onToast } = latest.current;
    if (stats.totalFound <= 0) return;
    try {
      await navigator.clipboard.writeText(profileStatsHtml(stats, cacherName, lang, t, options, ownLogStats));
    } catch (e) {
      onToast("error", errorText(e));
      return;
    }
    setCopied(true);
    if (copiedTimer.current) clearTimeout(copiedTimer.current);
    copiedTimer.current = setTimeout(() => setCopied(false), 2000);
    onToast("success", t.statsCopyProfileHtmlToast);
  }, [options]);

  const exportStandaloneHtml = useCallback(async () => {
    const { stats, ownLogStats, cacherName, activeName, lang, t, onToast } = latest.current;
    if (stats.totalFound <= 0 || running.current) return;
    let path: string | null;
    try {
      path = await saveDialog({ title: t.statsExportHtmlDialogTitle, defaultPath: statsFileName(activeName), filters: [{ name: t.htmlFilterName, extensions: ["html", "htm"] }] });
    } catch (e) {
      onToast("error", errorText(e));
      return;
    }
    if (!path) return;
    running.current = true;
    setExporting(true);
    try {
      await invoke("export_stats_html_file", { path, content: standaloneStatsHtml(stats, cacherName, lang, t, options, ownLogStats) });
      onToast("success", t.statsExportHtmlToast);
      setDialogOpen(false);
    } catch (e) {
      onToast("error", errorText(e));
    } finally {
      running.current = false;
      setExporting(false);
    }
  }, [options]);

  return { dialogOpen, setDialogOpen, options, setOptions, exporting, copied, copyProfileHtml, exportStandaloneHtml };
}
