import { useEffect, useState } from "react";
import { Home, User, X } from "lucide-react";
import type { UiTextTable } from "../../i18n/uiTexts";
import { ModalBackdrop } from "../dialog/ModalBackdrop";
import { useEscapeKey } from "../keys/useEscapeKey";
import { formatOfferPosition, type ProfileChoice, type ProfileOffer } from "./profileOffer";

interface Props {
  offer: ProfileOffer | null;
  t: UiTextTable;
  onApply: (choice: ProfileChoice) => void;
  onDecline: (dontAskAgain: boolean) => void;
}

/** Offers the signed-in user's name and home from the geocaching website for the settings. */
export function ProfileOfferDialog({ offer, t, onApply, onDecline }: Props) {
  const [applyName, setApplyName] = useState(true);
  const [applyHome, setApplyHome] = useState(true);
  const [dontAskAgain, setDontAskAgain] = useState(false);
  useEffect(() => {
    setApplyName(true);
    setApplyHome(true);
    setDontAskAgain(false);
  }, [offer]);
  // Escape, the close button and the backdrop decline without "do not ask again".
  const dismiss = () => onDecline(false);
  useEscapeKey(offer !== null, dismiss);
  if (!offer) return null;
  const nameTicked = offer.offerName && applyName;
  const homeTicked = offer.offerHome && applyHome;
  const existingHome =
    offer.existingHomeLat !== null && offer.existingHomeLon !== null ? formatOfferPosition(offer.existingHomeLat, offer.existingHomeLon) : null;
  return (
    <ModalBackdrop id="profile-offer-backdrop" onPress={dismiss}>
      <div className="modal-card" style={{ maxWidth: 490 }} role="dialog" aria-modal="true" aria-labelledby="profile-offer-title">
        <div className="modal-header">
          <h3 id="profile-offer-title" className="modal-title-with-icon">
            <User size={18} />
            {t.gcProfileSyncTitle}
          </h3>
          <button type="button" className="icon-btn" title={t.close} aria-label={t.close} onClick={dismiss}>
            <X size={16} />
          </button>
        </div>
        <div className="modal-body">
          <p>{t.gcProfileSyncIntro}</p>
          {offer.offerName && (
            <label className="profile-offer-row" id="profile-offer-name">
              <input type="checkbox" checked={applyName} onChange={(e) => setApplyName(e.target.checked)} />
              <User size={14} />
              <span>
                {offer.existingName ? t.gcProfileSyncUpdateName : t.gcProfileSyncSetName}
                <br />
                {offer.existingName && (
                  <>
                    <s>{offer.existingName}</s>
                    {"→ "}
                  </>
                )}
                <b>{offer.detectedUsername}</b>
              </span>
            </label>
          )}
          {offer.offerHome && offer.detectedHomeLat !== null && offer.detectedHomeLon !== null && (
            <label className="profile-offer-row" id="profile-offer-home">
              <input type="checkbox" checked={applyHome} onChange={(e) => setApplyHome(e.target.checked)} />
              <Home size={14} />
              <span>
                {existingHome ? t.gcProfileSyncUpdateHome : t.gcProfileSyncSetHome}
                {existingHome && (
                  <>
                    <br />
                    <s>{existingHome}</s>
                  </>
                )}
                <br />
                {existingHome && "→ "}
                {formatOfferPosition(offer.detectedHomeLat, offer.detectedHomeLon)}
              </span>
            </label>
          )}
          <label className="profile-offer-row" id="profile-offer-dont-ask">
            <input type="checkbox" checked={dontAskAgain} onChange={(e) => setDontAskAgain(e.target.checked)} />
            <span>
              {t.gcProfileSyncDontAskAgain}
              <br />
              <small>{t.gcProfileSyncDontAskHint}</small>
            </span>
          </label>
        </div>
        <div className="modal-footer">
          <button type="button" className="btn btn-secondary" id="profile-offer-decline" onClick={() => onDecline(dontAskAgain)}>
            {t.gcProfileSyncDeclineBtn}
          </button>
          <button
            type="button"
            className="btn btn-primary"
            id="profile-offer-apply"
            disabled={!nameTicked && !homeTicked}
            onClick={() => onApply({ applyName: nameTicked, applyHome: homeTicked, dontAskAgain })}
          >
            {t.gcProfileSyncApplyBtn}
          </button>
        </div>
      </div>
    </ModalBackdrop>
  );
}
