import { CircleCheck, LoaderCircle, ShieldAlert, ShieldCheck } from "lucide-react";
import type { BrowserProgress } from "../../domain/browserRecords";
import type { UiTextTable } from "../../i18n/uiTexts";
import { useTexts } from "../../ui/context/TextsContext";

interface Props {
  activeDbName: string | null;
  progress: BrowserProgress | null;
  quickAddSuccess: string | null;
}

function progressText(t: UiTextTable, p: BrowserProgress): string {
  if (p.stage === "downloading") return t.browserProgressDownloading(p.fileName);
  if (p.stage === "extracting") return t.browserProgressExtracting(p.fileName);
  return t.browserProgressImporting;
}

/** A download's progress, else the last quick add's result; then what the browser lets through. */
export function BrowserStatusArea({ activeDbName, progress, quickAddSuccess }: Props) {
  const t = useTexts();
  return (
    <div className="browser-toolbar-spacer">
      {progress ? (
        <span className="browser-pill is-progress" id="browser-progress-pill" role="status">
          <LoaderCircle size={12} className="spin" aria-hidden />
          <span className="browser-pill-text">{progressText(t, progress)}</span>
        </span>
      ) : (
        quickAddSuccess && (
          <span className="browser-pill is-success" id="browser-quick-add-pill" role="status">
            <CircleCheck size={12} aria-hidden />
            <span className="browser-pill-text">{quickAddSuccess}</span>
          </span>
        )
      )}
      {activeDbName ? (
        <span className="browser-badge" id="browser-policy-badge" title={t.browserGpxOnlyTooltip(activeDbName)}>
          <ShieldCheck size={12} aria-hidden />
          <span className="browser-badge-text">{t.browserGpxOnlyBadge}</span>
        </span>
      ) : (
        <span className="browser-badge is-warning" id="browser-policy-badge" title={t.browserNoDbTooltip}>
          <ShieldAlert size={12} aria-hidden />
          <span className="browser-badge-text">{t.browserNoDbBadge}</span>
        </span>
      )}
    </div>
  );
}
