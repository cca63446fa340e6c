// The choice of the blocks for the profile HTML and the statistics page,
// with the size of the profile HTML and the copy and save buttons.
import { useMemo } from "react";
import { Dialog } from "../ui/dialog/Dialog";
import { DialogTitleBar } from "../ui/dialog/DialogTitleBar";
import { useLanguage, useTexts } from "../ui/context/TextsContext";
import type { FindStatistics } from "./findStatisticsTypes";
import { profileStatsHtml } from "./statsHtml";
import { STATS_EXPORT_KEYS, canExport, exportOptionStates, type StatsExportOptions } from "./statsExportOptions";
import { formatCount, formatDecimal } from "./statsFormat";
import type { OwnLogStats } from "../domain/ownLogStats";

export interface StatsExportDialogProps {
  stats: FindStatistics;
  ownLogStats: OwnLogStats | null;
  cacherName: string;
  options: StatsExportOptions;
  exporting: boolean;
  copied: boolean;
  onChangeOptions: (options: StatsExportOptions) => void;
  onCopyProfileHtml: () => void;
  onExportStandaloneHtml: () => void;
  onClose: () => void;
}

export function StatsExportDialog({ stats, ownLogStats, cacherName, options, exporting, copied, onChangeOptions, onCopyProfileHtml, onExportStandaloneHtml, onClose }: StatsExportDialogProps) {
  const t = useTexts();
  const lang = useLanguage();
  const states = useMemo(() => exportOptionStates(stats, ownLogStats, t), [stats, ownLogStats, t]);
  const size = useMemo(() => profileStatsHtml(stats, cacherName, lang, t, options, ownLogStats).length, [stats, cacherName, lang, t, options, ownLogStats]);
  const setAll = (on: boolean) => onChangeOptions(Object.fromEntries(STATS_EXPORT_KEYS.map((k) => [k, on])) as StatsExportOptions);
  const ready = canExport(states, options);
  return (
    <Dialog backdropId="stats-export-backdrop" className="modal-card stats-export-modal" titleId="stats-export-title" id="stats-export-dialog" onClose={onClose}>
        <DialogTitleBar titleId="stats-export-title" closeLabel={t.close}>
          {t.statsExportModalTitle}
        </DialogTitleBar>
        <div className="stats-export-body">
          <p className="stats-hint">{t.statsExportModalIntro}</p>
          <div className="stats-export-links">
            <button type="button" className="stats-link" onClick={() => setAll(true)}>
              {t.statsExportSelectAll}
            </button>
            <button type="button" className="stats-link" onClick={() => setAll(false)}>
              {t.statsExportSelectNone}
            </button>
            <span className="stats-hint" data-testid="stats-export-size">
              {t.statsExportSizeLabel(formatCount(size, lang), formatDecimal(size / 1024, lang, 1))}
            </span>
          </div>
          <div className="stats-export-options">
            {states.map((s) => (
              <label key={s.key} className={`stats-export-option${s.available ? "" : " is-disabled"}`} title={s.hint ?? undefined}>
                <input
                  type="checkbox"
                  name={s.key}
                  checked={s.available && options[s.key]}
                  disabled={!s.available}
                  onChange={() => onChangeOptions({ ...options, [s.key]: !options[s.key] })}
                />
                <span>
                  {s.label}
                  {s.hint && <small className="stats-hint">{s.hint}</small>}
                </span>
              </label>
            ))}
          </div>
        </div>
        <div className="modal-footer">
          <button type="button" className="btn btn-sm" onClick={onClose}>
            {t.close}
          </button>
          <button type="button" className="btn btn-sm" id="stats-copy-profile" disabled={!ready} onClick={onCopyProfileHtml}>
            {copied ? t.statsCopiedShort : t.statsCopyProfileHtmlBtn}
          </button>
          <button type="button" className="btn btn-primary btn-sm" id="stats-export-html" disabled={!ready || exporting} onClick={onExportStandaloneHtml}>
            {t.statsExportHtmlBtn}
          </button>
        </div>
    </Dialog>
  );
}
