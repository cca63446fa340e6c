import { Dialog } from "../ui/dialog/Dialog";
import { DialogTitleBar } from "../ui/dialog/DialogTitleBar";
import { useRememberedState } from "../ui/dialog/useRememberedState";
import { useTexts } from "../ui/context/TextsContext";
import type { GpxExportOptions } from "../domain/transferProgress";

interface Props {
  cacheCount: number;
  waypointCount: number;
  defaultBaseName: string;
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

export function GpxExportDialog({ cacheCount, waypointCount, defaultBaseName, onConfirm, onClose }: Props) {
  const t = useTexts();
  // The last choices are offered next time.
  const [choice, setChoice] = useRememberedState("gpxExport.choice", { asZip: false, includeWaypoints: true, separate: false });
  const base = defaultBaseName || "geocaches_export";
  const set = (part: Partial<typeof choice>) => setChoice((c) => ({ ...c, ...part }));
  const shownSeparate = choice.includeWaypoints && choice.separate && waypointCount > 0;
  return (
    <Dialog className="modal-card gpx-export-modal" titleId="gpx-export-title" cardProps={{ "data-testid": "gpx-export-dialog" }} onClose={onClose}>
        <DialogTitleBar titleId="gpx-export-title" closeLabel={t.close}>
          {t.gpxExportModalTitle}
        </DialogTitleBar>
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
    </Dialog>
  );
}
