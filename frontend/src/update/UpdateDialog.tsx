import { useState } from "react";
import { CircleAlert, CircleArrowUp, Download, ExternalLink, LoaderCircle } from "lucide-react";
import { invoke, openUrl } from "../host/adapter";
import { useHostEventWhileOpen } from "../ui/dialog/useHostEventWhileOpen";
import { Dialog } from "../ui/dialog/Dialog";
import { DialogTitleBar } from "../ui/dialog/DialogTitleBar";
import { useDialogRun } from "../ui/dialog/useDialogRun";
import { useTexts } from "../ui/context/TextsContext";
import { errorText } from "../host/errorText";
import type { UpdateCheckResult } from "../domain/updateCheck";
import type { UpdateProgress } from "./updateProgress";
import { PROJECT_WEBSITE_URL } from "./projectWebsite";
import { UpdateProgressBox } from "./UpdateProgressBox";

export const UPDATE_PROGRESS_EVENT = "update-download-progress";

interface Props {
  updateInfo: UpdateCheckResult;
  onClose: () => void;
}

/** Tells of a newer version; installs it where the platform can, else links to its download. */
export function UpdateDialog({ updateInfo, onClose }: Props) {
  const t = useTexts();
  const [progress, setProgress] = useState<UpdateProgress | null>(null);
  const { busy, error, setError, run } = useDialogRun();

  useHostEventWhileOpen<UpdateProgress>(true, UPDATE_PROGRESS_EVENT, setProgress);

  const target = updateInfo.downloadUrl ? updateInfo.downloadUrl : PROJECT_WEBSITE_URL;
  const openTarget = async () => {
    setError(null);
    try {
      await openUrl(target);
    } catch (e) {
      setError(errorText(e));
    }
  };
  // The program ends itself shortly after the installer started, so the dialog stays busy.
  const install = () =>
    run(
      async () => {
        setProgress({ stage: "downloading", downloaded: 0, total: null, percent: null });
        try {
          await invoke("download_and_install_update");
        } catch (e) {
          setProgress(null);
          throw e;
        }
      },
      { staysBusy: true },
    );

  return (
    <Dialog className="modal-card about-modal update-modal" titleId="update-modal-title" busy={busy} onClose={onClose}>
        <DialogTitleBar titleId="update-modal-title" icon={CircleArrowUp} iconSize={17} iconClassName="accent-icon" closeLabel={t.close}>
          {t.updateModalTitle}
        </DialogTitleBar>
        <div className="modal-body about-body">
          <p className="update-modal-message">{t.updateModalMessage}</p>
          <div className="about-info-list">
            <div className="about-info-row">
              <span className="about-info-label">{t.updateCurrentLabel}</span>
              <span className="about-info-value mono">{updateInfo.currentVersion}</span>
            </div>
            <div className="about-info-row">
              <span className="about-info-label">{t.updateLatestLabel}</span>
              <span className="about-info-value mono update-version-new">{updateInfo.latestVersion}</span>
            </div>
            {!updateInfo.canAutoInstall && (
              <div className="about-info-row">
                <span className="about-info-label">{t.updateDownloadLabel}</span>
                <button type="button" className="btn-link update-link-btn" title={target} onClick={() => void openTarget()}>
                  {PROJECT_WEBSITE_URL || target}
                  <ExternalLink size={12} aria-hidden />
                </button>
              </div>
            )}
          </div>
          {busy && progress && <UpdateProgressBox progress={progress} />}
          {error && (
            <div className="modal-error update-error" role="alert">
              <CircleAlert size={15} aria-hidden />
              <span>{error}</span>
            </div>
          )}
          <p className="about-license-note">{t.updateDisableHint}</p>
        </div>
        <div className="modal-footer about-footer">
          <button type="button" className="btn btn-secondary btn-sm" disabled={busy} onClick={onClose}>
            {t.close}
          </button>
          {updateInfo.canAutoInstall ? (
            <button type="button" className="btn btn-primary btn-sm" disabled={busy} onClick={() => void install()}>
              {busy ? <LoaderCircle size={14} className="spin" aria-hidden /> : <Download size={14} aria-hidden />}
              {t.updateDownloadBtn}
            </button>
          ) : (
            <button type="button" className="btn btn-primary btn-sm" onClick={() => void openTarget()}>
              <ExternalLink size={14} aria-hidden />
              {t.updateOpenWebsiteBtn}
            </button>
          )}
        </div>
    </Dialog>
  );
}
