import { ShieldAlert } from "lucide-react";
import { Dialog } from "../../ui/dialog/Dialog";
import { DialogTitleBar } from "../../ui/dialog/DialogTitleBar";
import { useTexts } from "../../ui/context/TextsContext";
import type { ConsentRequest } from "./useMacroRun";

interface Props {
  request: ConsentRequest;
  onConfirm: () => void;
  onCancel: () => void;
}

/** Asked before a run that may read or drive the logged-in browser; holds for that one run. Shown only on the macros tab. */
export function BrowserConsentDialog({ request, onConfirm, onCancel }: Props) {
  const t = useTexts();
  return (
    <Dialog backdropId="macro-consent-backdrop" className="modal-card macro-consent-card" titleId="macro-consent-title" onClose={onCancel}>
        <DialogTitleBar titleId="macro-consent-title" icon={ShieldAlert} iconSize={18} closeLabel={t.close} closeIconSize={16}>
          {t.macroBrowserRiskTitle}
        </DialogTitleBar>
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
    </Dialog>
  );
}
