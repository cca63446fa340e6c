import { ShieldAlert, X } from "lucide-react";
import type { UiTextTable } from "../../i18n/uiTexts";
import { ModalBackdrop } from "../../app/dialog/ModalBackdrop";
import { useEscapeKey } from "../../app/keys/useEscapeKey";
import type { ConsentRequest } from "./useMacroRun";

interface Props {
  request: ConsentRequest | null;
  active: boolean;
  t: UiTextTable;
  onConfirm: () => void;
  onCancel: () => void;
}

/** Asked before a run that may read or drive the logged-in browser; holds for that one run. */
export function BrowserConsentDialog({ request, active, t, onConfirm, onCancel }: Props) {
  useEscapeKey(request !== null && active, onCancel);
  if (!request) return null;
  return (
    <ModalBackdrop id="macro-consent-backdrop" onPress={onCancel}>
      <div className="modal-card macro-consent-card" role="dialog" aria-modal="true" aria-labelledby="macro-consent-title">
        <div className="modal-header">
          <h3 id="macro-consent-title" className="modal-title-with-icon">
            <ShieldAlert size={18} />
            {t.macroBrowserRiskTitle}
          </h3>
          <button type="button" className="icon-btn" title={t.close} aria-label={t.close} onClick={onCancel}>
            <X size={16} />
          </button>
        </div>
        <div className="modal-body">
          <p>{t.macroBrowserRiskLead}</p>
          <div className="macro-consent-calls">
            <span className="macro-consent-calls-label">{t.macroBrowserRiskCallsLabel}</span>
            <div className="macro-consent-pills">
              {request.calls.map((name) => (
                <code key={name} className="macro-consent-pill">{`${name}()`}</code>
              ))}
            </div>
          </div>
          <h4>{t.macroBrowserRiskSecurityTitle}</h4>
          <p>{t.macroBrowserRiskSecurityDesc}</p>
          <h4>{t.macroBrowserRiskTosTitle}</h4>
          <p>{t.macroBrowserRiskTosDesc}</p>
        </div>
        <div className="modal-footer">
          <button type="button" className="btn btn-secondary" onClick={onCancel}>
            {t.cancel}
          </button>
          <button type="button" className="btn btn-danger" id="macro-consent-confirm" onClick={onConfirm}>
            {request.dryRun ? t.macroBrowserRiskConfirmDryBtn : t.macroBrowserRiskConfirmBtn}
          </button>
        </div>
      </div>
    </ModalBackdrop>
  );
}
