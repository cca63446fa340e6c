import { LoaderCircle } from "lucide-react";
import type { UiTextTable } from "../i18n/uiTexts";
import { updateProgressLabel, type UpdateProgress } from "./updateProgress";

/** The progress line and bar of an installer download, shared by the update and About dialogs. */
export function UpdateProgressBox({ progress, t, labelId }: { progress: UpdateProgress; t: UiTextTable; labelId?: string }) {
  const known = progress.percent !== null;
  return (
    <div className="update-progress-box" aria-live="polite">
      <div className="update-progress-label">
        <LoaderCircle size={13} className="spin" aria-hidden />
        <span id={labelId}>{updateProgressLabel(progress, t)}</span>
      </div>
      <div className="update-progress-track">
        <div className={`update-progress-fill${known ? "" : " indeterminate"}`} style={known ? { width: `${progress.percent}%` } : undefined} />
      </div>
    </div>
  );
}
