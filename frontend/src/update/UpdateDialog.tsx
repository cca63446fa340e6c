import { useCallback, useEffect, useRef, useState } from "react";
import { CircleAlert, CircleArrowUp, Download, ExternalLink, LoaderCircle, X } from "lucide-react";
import { invoke, openUrl } from "../host/adapter";
import { useEscapeWhileOpen, useHostEventWhileOpen } from "../app/modal/useModalHooks";
import type { UiTextTable } from "../i18n/uiTexts";
import type { UpdateCheckResult } from "../domain/updateCheck";
import type { UpdateProgress } from "./updateProgress";
import { PROJECT_WEBSITE_URL } from "./projectWebsite";
import { UpdateProgressBox } from "./UpdateProgressBox";

export const UPDATE_PROGRESS_EVENT = "update-download-progress";

interface Props {
  updateInfo: UpdateCheckResult | null;
  t: UiTextTable;
  onClose: () => void;
}

const errorText = (e: unknown) => (typeof e === "string" ? e : e instanceof Error ? e.message : String(e));

/** Tells of a newer version; installs it where the platform can, else links to its download. */
export function UpdateDialog({ updateInfo, t, onClose }: Props) {
  const [busy, setBusy] = useState(false);
  const [progress, setProgress] = useState<UpdateProgress | null>(null);
  const [error, setError] = useState<string | null>(null);
  const busyRef = useRef(false);
  const open = updateInfo !== null;

  useEffect(() => {
    if (open) return;
    busyRef.current = false;
    setBusy(false);
    setProgress(null);
    setError(null);
  }, [open]);

  useHostEventWhileOpen<UpdateProgress>(open, UPDATE_PROGRESS_EVENT, setProgress);

  const requestClose = useCallback(() => {
    if (!busyRef.current) onClose();
  }, [onClose]);

  useEscapeWhileOpen(open, requestClose);

  if (!updateInfo) return null;

  const target = updateInfo.downloadUrl ? updateInfo.downloadUrl : PROJECT_WEBSITE_URL;
  const openTarget = async () => {
    setError(null);
    try {
      await openUrl(target);
    } catch (e) {
      setError(errorText(e));
    }
  };
  const install = async () => {
    if (busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    setError(null);
    setProgress({ stage: "downloading", downloaded: 0, total: null, percent: null });
    try {
      await invoke("download_and_install_update");
      // The program ends itself shortly after the installer started.
    } catch (e) {
      busyRef.current = false;
      setBusy(false);
      setProgress(null);
      setError(errorText(e));
    }
  };

  return (
    <div
      className="modal-backdrop"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) requestClose();
      }}
    >
      <div className="modal-card about-modal update-modal" role="dialog" aria-modal="true" aria-labelledby="update-modal-title">
        <div className="modal-header">
          <h3 id="update-modal-title" className="modal-title-with-icon">
            <CircleArrowUp size={17} className="accent-icon" aria-hidden />
            {t.updateModalTitle}
          </h3>
          <button type="button" className="icon-btn" title={t.close} aria-label={t.close} disabled={busy} onClick={requestClose}>
            <X size={15} aria-hidden />
          </button>
        </div>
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
          {busy && progress && <UpdateProgressBox progress={progress} t={t} />}
          {error && (
            <div className="modal-error update-error" role="alert">
              <CircleAlert size={15} aria-hidden />
              <span>{error}</span>
            </div>
          )}
          <p className="about-license-note">{t.updateDisableHint}</p>
        </div>
        <div className="modal-footer about-footer">
          <button type="button" className="btn btn-secondary btn-sm" disabled={busy} onClick={requestClose}>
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
      </div>
    </div>
  );
}
