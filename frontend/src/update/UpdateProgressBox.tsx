import { LoaderCircle } from "lucide-react";
import { updateProgressLabel, type UpdateProgress } from "./updateProgress";
import { useTexts } from "../ui/context/TextsContext";

/** The progress line and bar of an installer download, shared by the update and About dialogs. */
export function UpdateProgressBox({ progress, labelId }: { progress: UpdateProgress; labelId?: string }) {
  const t = useTexts();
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
