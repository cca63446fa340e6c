import { ArrowLeft, ArrowUp, CircleAlert, CircleCheck, Download, Info, LoaderCircle, RefreshCw, Scale, ScrollText, X } from "lucide-react";
import type { UiLanguage, UiTextTable } from "../i18n/uiTexts";
import { Dialog } from "../ui/dialog/Dialog";
import { useLanguage, useTexts } from "../ui/context/TextsContext";
import { ChangelogPage } from "./ChangelogPage";
import { LicensesPage } from "./LicensesPage";
import { LinkButton } from "./LinkButton";
import { PRODUCT_NAME, productAuthor } from "../domain/productInfo";
import type { UpdateProgress } from "../update/updateProgress";
import { UpdateProgressBox } from "../update/UpdateProgressBox";
import { useAboutState, type UpdateCheckState } from "./useAboutState";

export interface AboutDialogProps {
  onClose: () => void;
}

const PAGE_ICON = { main: Info, changelog: ScrollText, licenses: Scale };

/** Name, version, update check, changelog and licences. */
export function AboutDialog({ onClose }: AboutDialogProps) {
  const t = useTexts();
  const lang = useLanguage();
  const about = useAboutState();
  const { page, setPage, installing } = about;
  const Icon = PAGE_ICON[page];
  const title = page === "main" ? t.aboutTitle : page === "changelog" ? t.aboutChangelogTitle : t.aboutLicensesTitle;
  return (
    <Dialog
      backdropId="about-backdrop"
      className={`modal-card about-modal${page !== "main" ? " about-modal-changelog" : ""}`}
      titleId="about-title"
      id="about-dialog"
      cardProps={{ "data-page": page }}
      busy={installing}
      onClose={onClose}
      onEscape={page === "main" ? onClose : () => setPage("main")}
    >
        <div className="modal-header">
          <h3 id="about-title" className="modal-title-with-icon">
            <Icon size={16} aria-hidden />
            {title}
          </h3>
          <button type="button" className="icon-btn" id="about-close" title={t.close} aria-label={t.close} disabled={installing} onClick={onClose}>
            <X size={15} aria-hidden />
          </button>
        </div>
        {page === "main" && <AboutMain lang={lang} t={t} about={about} />}
        {page === "changelog" && <ChangelogPage lang={lang} />}
        {page === "licenses" && <LicensesPage lang={lang} />}
        <div className="modal-footer about-footer">
          {page === "main" ? (
            <>
              <div className="about-footer-actions">
                <button type="button" className="btn btn-secondary btn-sm" id="about-check" disabled={installing} onClick={() => void about.checkForUpdates()}>
                  {about.check.status === "checking" ? <LoaderCircle size={14} className="spin" aria-hidden /> : <RefreshCw size={14} aria-hidden />}
                  {about.check.status === "checking" ? t.aboutCheckUpdatesChecking : t.aboutCheckUpdatesBtn}
                </button>
                <button type="button" className="btn btn-secondary btn-sm" id="about-changelog" disabled={installing} onClick={() => setPage("changelog")}>
                  <ScrollText size={14} aria-hidden />
                  {t.aboutChangelogBtn}
                </button>
                <button type="button" className="btn btn-secondary btn-sm" id="about-licenses" disabled={installing} onClick={() => setPage("licenses")}>
                  <Scale size={14} aria-hidden />
                  {t.aboutLicensesBtn}
                </button>
              </div>
              <button type="button" className="btn btn-primary btn-sm" id="about-ok" disabled={installing} onClick={onClose}>
                {t.ok}
              </button>
            </>
          ) : (
            <>
              <button type="button" className="btn btn-secondary btn-sm" id="about-back" onClick={() => setPage("main")}>
                <ArrowLeft size={14} aria-hidden />
                {t.aboutChangelogBackBtn}
              </button>
              <button type="button" className="btn btn-primary btn-sm" id="about-page-close" onClick={onClose}>
                {t.close}
              </button>
            </>
          )}
        </div>
    </Dialog>
  );
}

function AboutMain({ lang, t, about }: { lang: UiLanguage; t: UiTextTable; about: ReturnType<typeof useAboutState> }) {
  return (
    <div className="modal-body about-body">
      <div className="about-hero">
        <img className="about-icon" src="/app-icon.png" alt={PRODUCT_NAME} width={56} height={56} />
        <div className="about-hero-text">
          <div className="about-app-name">{PRODUCT_NAME}</div>
          <div className="about-version">
            {t.aboutVersionLabel} <span className="mono" id="about-version">{about.version}</span>
          </div>
        </div>
      </div>
      <div className="about-info-list">
        <div className="about-info-row">
          <span className="about-info-label">{t.aboutAuthorLabel}</span>
          <span className="about-info-value">{productAuthor[lang]}</span>
        </div>
        <div className="about-info-row">
          <span className="about-info-label">{t.aboutLicenseLabel}</span>
          <span className="about-info-value">{t.aboutLicenseValue}</span>
        </div>
      </div>
      <p className="about-license-note">{t.aboutLicenseNote}</p>
      <UpdateStatus check={about.check} installing={about.installing} progress={about.progress} t={t} onInstall={() => void about.install()} />
    </div>
  );
}

function UpdateStatus(props: { check: UpdateCheckState; installing: boolean; progress: UpdateProgress | null; t: UiTextTable; onInstall: () => void }) {
  const { check, t } = props;
  if (check.status === "upToDate") {
    return (
      <div className="about-update-status up-to-date" role="status" id="about-update-status">
        <CircleCheck size={15} aria-hidden />
        <span>{t.aboutUpdateUpToDate(check.result.currentVersion)}</span>
      </div>
    );
  }
  if (check.status === "error") {
    return (
      <div className="about-update-status error" role="alert" id="about-update-status">
        <CircleAlert size={15} aria-hidden />
        <span>{check.message}</span>
      </div>
    );
  }
  if (check.status !== "available") return null;
  const { result } = check;
  return (
    <div className="about-update-status available about-update-available-box" role="status" id="about-update-status">
      <div className="about-update-available-row">
        <ArrowUp size={15} aria-hidden />
        <span>{t.aboutUpdateAvailable(result.latestVersion)}</span>
      </div>
      {!result.canAutoInstall ? (
        // There is no website to fall back to: without an address there is no link.
        result.downloadUrl !== "" && (
          <LinkButton url={result.downloadUrl} className="update-link-btn">
            {result.downloadUrl}
          </LinkButton>
        )
      ) : props.installing && props.progress ? (
        <UpdateProgressBox progress={props.progress} labelId="about-progress-label" />
      ) : (
        <button type="button" className="btn btn-primary btn-sm about-update-download-btn" id="about-install" disabled={props.installing} onClick={props.onInstall}>
          <Download size={14} aria-hidden />
          {t.updateDownloadBtn}
        </button>
      )}
    </div>
  );
}
