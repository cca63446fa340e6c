import { useEffect, useState } from "react";
import { X } from "lucide-react";
import type { UiTextTable } from "../../i18n/uiTexts";
import type { GpxExportOptions } from "../../domain/transferProgress";

interface Props {
  open: boolean;
  cacheCount: number;
  waypointCount: number;
  defaultBaseName: string;
  t: UiTextTable;
  onConfirm: (options: GpxExportOptions) => void;
  onClose: () => void;
}

/** The file names the export will write. */
export function gpxExportPreview(base: string, asZip: boolean, separate: boolean): string {
  if (asZip) return separate ? `${base}.zip  (${base}.gpx + ${base}_wpts.gpx)` : `${base}.zip  (${base}.gpx)`;
  return separate ? `${base}.gpx  +  ${base}_wpts.gpx` : `${base}.gpx`;
}

interface Choice {
  active: boolean;
  title: string;
  desc: string;
  onPick: () => void;
}

function OptionCards({ choices }: { choices: Choice[] }) {
  return (
    <div className="gpx-option-grid">
      {choices.map((c) => (
        <button key={c.title} type="button" className={c.active ? "gpx-option-card active" : "gpx-option-card"} aria-pressed={c.active} onClick={c.onPick}>
          <span className="gpx-option-title">{c.title}</span>
          <span className="gpx-option-desc">{c.desc}</span>
        </button>
      ))}
    </div>
  );
}

export function GpxExportDialog({ open, cacheCount, waypointCount, defaultBaseName, t, onConfirm, onClose }: Props) {
  // The shell keeps the dialog mounted, so the last choices are offered next time.
  const [choice, setChoice] = useState({ asZip: false, includeWaypoints: true, separate: false });
  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [open, onClose]);
  if (!open) return null;
  const base = defaultBaseName || "geocaches_export";
  const set = (part: Partial<typeof choice>) => setChoice((c) => ({ ...c, ...part }));
  const shownSeparate = choice.includeWaypoints && choice.separate && waypointCount > 0;
  return (
    <div className="modal-backdrop" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div className="modal-card gpx-export-modal" role="dialog" aria-modal="true" aria-labelledby="gpx-export-title" data-testid="gpx-export-dialog">
        <div className="modal-header">
          <h3 id="gpx-export-title">{t.gpxExportModalTitle}</h3>
          <button type="button" className="icon-btn" title={t.close} aria-label={t.close} onClick={onClose}>
            <X size={15} aria-hidden />
          </button>
        </div>
        <div className="modal-body">
          <div className="modal-label">{t.gpxExportFormatLabel}</div>
          <OptionCards
            choices={[
              { active: !choice.asZip, title: t.gpxExportFormatGpx, desc: t.gpxExportFormatGpxDesc, onPick: () => set({ asZip: false }) },
              { active: choice.asZip, title: t.gpxExportFormatZip, desc: t.gpxExportFormatZipDesc, onPick: () => set({ asZip: true }) },
            ]}
          />
          <div className="modal-label">{t.gpxExportWaypointsLabel}</div>
          <label className="gpx-option-check">
            <input type="checkbox" checked={choice.includeWaypoints} onChange={(e) => set({ includeWaypoints: e.target.checked })} />
            {t.gpxExportIncludeWaypoints} ({waypointCount})
          </label>
          {choice.includeWaypoints && (
            <OptionCards
              choices={[
                { active: !choice.separate, title: t.gpxExportWaypointsInline, desc: t.gpxExportWaypointsInlineDesc, onPick: () => set({ separate: false }) },
                { active: choice.separate, title: t.gpxExportWaypointsSeparate, desc: t.gpxExportWaypointsSeparateDesc, onPick: () => set({ separate: true }) },
              ]}
            />
          )}
          <div className="modal-label">{t.gpxExportPreviewLabel}</div>
          <div className="gpx-preview-box mono" data-testid="gpx-export-preview">
            {gpxExportPreview(base, choice.asZip, shownSeparate)}
          </div>
        </div>
        <div className="modal-footer">
          <span className="gpx-export-counts">{t.gpxExportSummaryCounts(cacheCount, choice.includeWaypoints ? waypointCount : 0)}</span>
          <button type="button" className="btn btn-secondary btn-sm" onClick={onClose}>
            {t.cancel}
          </button>
          <button
            type="button"
            className="btn btn-primary btn-sm"
            data-testid="gpx-export-submit"
            onClick={() =>
              onConfirm({ includeWaypoints: choice.includeWaypoints, separateWaypointsFile: choice.includeWaypoints && choice.separate, asZip: choice.asZip })
            }
          >
            {t.gpxExportSubmitBtn}
          </button>
        </div>
      </div>
    </div>
  );
}
