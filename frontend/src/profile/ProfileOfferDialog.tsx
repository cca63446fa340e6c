import { useState } from "react";
import { Home, User } from "lucide-react";
import { Dialog } from "../ui/dialog/Dialog";
import { DialogTitleBar } from "../ui/dialog/DialogTitleBar";
import { useTexts } from "../ui/context/TextsContext";
import { formatOfferPosition, type ProfileChoice, type ProfileOffer } from "./profileOffer";

interface Props {
  offer: ProfileOffer;
  onApply: (choice: ProfileChoice) => void;
  onDecline: (dontAskAgain: boolean) => void;
}

/** Offers the signed-in user's name and home from the geocaching website for the settings. */
export function ProfileOfferDialog({ offer, onApply, onDecline }: Props) {
  const t = useTexts();
  const [applyName, setApplyName] = useState(true);
  const [applyHome, setApplyHome] = useState(true);
  const [dontAskAgain, setDontAskAgain] = useState(false);
  // A newer offer in place of the shown one starts with every box ticked again.
  const [shownOffer, setShownOffer] = useState(offer);
  if (shownOffer !== offer) {
    setShownOffer(offer);
    setApplyName(true);
    setApplyHome(true);
    setDontAskAgain(false);
  }
  // Escape, the close button and the backdrop decline without "do not ask again".
  const dismiss = () => onDecline(false);
  const nameTicked = offer.offerName && applyName;
  const homeTicked = offer.offerHome && applyHome;
  const existingHome =
    offer.existingHomeLat !== null && offer.existingHomeLon !== null ? formatOfferPosition(offer.existingHomeLat, offer.existingHomeLon) : null;
  return (
    <Dialog backdropId="profile-offer-backdrop" className="modal-card" style={{ maxWidth: 490 }} titleId="profile-offer-title" onClose={dismiss}>
        <DialogTitleBar titleId="profile-offer-title" icon={User} iconSize={18} closeLabel={t.close} closeIconSize={16}>
          {t.gcProfileSyncTitle}
        </DialogTitleBar>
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
    </Dialog>
  );
}
