import { useCallback, useEffect, useRef, useState } from "react";
import { listen, unlisten } from "../host/adapter";
import type { UiTextTable } from "../i18n/uiTexts";
import type { AppSettings } from "../domain/appSettings";
import type { ToastKind } from "../ui/toast/useToast";
import { profileOfferFor, settingsAfterChoice, type ProfileChoice, type ProfileOffer } from "./profileOffer";

interface Options {
  settings: AppSettings;
  t: UiTextTable;
  onSettingsChange: (settings: AppSettings) => void;
  showToast: (kind: ToastKind, text: string) => void;
}

/**
 * Offers the name and home the geocaching site reports when they differ from
 * the settings; the same offer is made once, until the user changes the
 * settings it concerns.
 */
export function useProfileOffer({ settings, t, onSettingsChange, showToast }: Options) {
  const [profileOffer, setProfileOffer] = useState<ProfileOffer | null>(null);
  const lastOfferKey = useRef<string | null>(null);
  const settingsRef = useRef(settings);
  settingsRef.current = settings;

  const { cacherName, homeLat, homeLon, gcProfileSyncDismissedName, gcProfileSyncDismissedHome } = settings;
  useEffect(() => {
    lastOfferKey.current = null;
  }, [cacherName, homeLat, homeLon, gcProfileSyncDismissedName, gcProfileSyncDismissedHome]);

  useEffect(() => {
    const subscription = listen("gc-browser-user-profile", (e) => {
      const found = profileOfferFor(e.payload, settingsRef.current);
      if (!found || found.key === lastOfferKey.current) return;
      lastOfferKey.current = found.key;
      setProfileOffer(found.offer);
    });
    return () => unlisten(subscription);
  }, []);

  const applyProfileOffer = useCallback(
    (choice: ProfileChoice) => {
      if (!profileOffer) return;
      onSettingsChange(settingsAfterChoice(settingsRef.current, profileOffer, choice));
      setProfileOffer(null);
      showToast("success", t.toastGcProfileApplied);
    },
    [profileOffer, onSettingsChange, showToast, t],
  );

  const declineProfileOffer = useCallback(
    (dontAskAgain: boolean) => {
      if (profileOffer && dontAskAgain) {
        onSettingsChange(settingsAfterChoice(settingsRef.current, profileOffer, { applyName: false, applyHome: false, dontAskAgain }));
      }
      setProfileOffer(null);
    },
    [profileOffer, onSettingsChange],
  );

  return { profileOffer, applyProfileOffer, declineProfileOffer };
}
