import { Download, FileUp } from "lucide-react";
import type { UiTextTable } from "../i18n/uiTexts";
import type { TransferProgress } from "../domain/transferProgress";
import { Dialog } from "../ui/dialog/Dialog";
import { useTexts } from "../ui/context/TextsContext";

const stageKeys = {
  extracting: "transferStageExtracting",
  reading: "transferStageReading",
  parsing: "transferStageParsing",
  saving: "transferStageSaving",
  loading: "transferStageLoading",
  writing: "transferStageWriting",
  finalizing: "transferStageFinalizing",
  indexing: "transferStageIndexing",
} as const;

export function stageText(stage: string, t: UiTextTable): string {
  const key = stageKeys[stage as keyof typeof stageKeys];
  return key ? t[key] : stage;
}

/** Whole percent of current in total, at most 100; null while the total is unknown. */
export function progressPercent(current: number, total: number): number | null {
  if (!(total > 0)) return null;
  return Math.min(100, Math.round((current / total) * 100));
}

/** The modal overlay of a running import or export; only the flow that opened it closes it. */
export function TransferProgressDialog({ progress }: { progress: TransferProgress }) {
  const t = useTexts();
  const percent = progressPercent(progress.current, progress.total);
  const isImport = progress.kind === "import";
  const Icon = isImport ? FileUp : Download;
  const showFile = (progress.fileTotal ?? 0) > 1 && progress.fileIndex != null;
  const aria = progress.total > 0 ? { "aria-valuemax": progress.total, "aria-valuenow": progress.current } : {};
  return (
    <Dialog className="modal-card transfer-progress-modal" titleId="transfer-progress-title" backdropProps={{ "data-testid": "transfer-progress" }} cardProps={{ "aria-busy": true }}>
        <div className="modal-header">
          <h3 id="transfer-progress-title" className="modal-title-with-icon">
            <Icon size={15} className="accent-icon" aria-hidden />
            {isImport ? t.transferImportTitle : t.transferExportTitle}
          </h3>
        </div>
        <div className="modal-body">
          <div className="transfer-progress-row">
            <span className="transfer-progress-label" title={progress.label}>
              {progress.label}
            </span>
            {showFile && <span className="transfer-progress-file-badge">{t.transferFileCounter(progress.fileIndex as number, progress.fileTotal as number)}</span>}
          </div>
          <div className={percent === null ? "transfer-progress-track indeterminate" : "transfer-progress-track"} role="progressbar" aria-valuemin={0} {...aria}>
            {percent === null ? <div className="transfer-progress-fill indeterminate" /> : <div className="transfer-progress-fill" style={{ width: `${percent}%` }} />}
          </div>
          <div className="transfer-progress-meta">
            <span>{stageText(progress.stage, t)}</span>
            {percent !== null && (
              <span className="transfer-progress-counts">
                {t.transferCacheCounter(progress.current, progress.total)} ({percent}%)
              </span>
            )}
          </div>
        </div>
    </Dialog>
  );
}
