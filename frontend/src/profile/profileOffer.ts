import type { AppSettings } from "../domain/appSettings";

/** Profile data read from the geocaching site that differ from the settings, offered for taking over. */
export interface ProfileOffer {
  detectedUsername: string | null;
  offerName: boolean;
  existingName: string | null;
  detectedHomeLat: number | null;
  detectedHomeLon: number | null;
  offerHome: boolean;
  existingHomeLat: number | null;
  existingHomeLon: number | null;
}

export interface ProfileChoice {
  applyName: boolean;
  applyHome: boolean;
  dontAskAgain: boolean;
}

const finite = (v: unknown): number | null => (typeof v === "number" && Number.isFinite(v) ? v : null);
const HOME_TOLERANCE = 1e-4;

/** The offer for a site profile, with the key that tells the same offer apart; null when nothing differs. */
export function profileOfferFor(payload: unknown, settings: AppSettings): { offer: ProfileOffer; key: string } | null {
  if (!payload || typeof payload !== "object") return null;
  const { username, homeLat, homeLon } = payload as Record<string, unknown>;
  const name = typeof username === "string" && username.trim() !== "" ? username.trim() : null;
  const lat = finite(homeLat);
  const lon = finite(homeLon);
  const validHome =
    lat !== null && lon !== null && Math.abs(lat) <= 90 && Math.abs(lon) <= 180 && !(Math.abs(lat) < 1e-6 && Math.abs(lon) < 1e-6);
  const offerName = name !== null && !settings.gcProfileSyncDismissedName && name !== (settings.cacherName ?? "").trim();
  const homeDiffers =
    settings.homeLat === null ||
    settings.homeLon === null ||
    Math.abs(lat! - settings.homeLat) > HOME_TOLERANCE ||
    Math.abs(lon! - settings.homeLon) > HOME_TOLERANCE;
  const offerHome = validHome && !settings.gcProfileSyncDismissedHome && homeDiffers;
  if (!offerName && !offerHome) return null;
  const key = JSON.stringify([offerName ? name : null, offerHome ? lat!.toFixed(5) : null, offerHome ? lon!.toFixed(5) : null]);
  return {
    key,
    offer: {
      detectedUsername: name,
      offerName,
      existingName: settings.cacherName,
      detectedHomeLat: lat,
      detectedHomeLon: lon,
      offerHome,
      existingHomeLat: settings.homeLat,
      existingHomeLon: settings.homeLon,
    },
  };
}

/** The settings after the user's answer to an offer: taken over, or asked no more. */
export function settingsAfterChoice(settings: AppSettings, offer: ProfileOffer, choice: ProfileChoice): AppSettings {
  const next = { ...settings };
  if (offer.offerName) {
    if (choice.applyName && offer.detectedUsername !== null) {
      next.cacherName = offer.detectedUsername;
      next.gcProfileSyncDismissedName = false;
    } else if (!choice.applyName && choice.dontAskAgain) {
      next.gcProfileSyncDismissedName = true;
    }
  }
  if (offer.offerHome) {
    if (choice.applyHome && offer.detectedHomeLat !== null && offer.detectedHomeLon !== null) {
      next.homeLat = offer.detectedHomeLat;
      next.homeLon = offer.detectedHomeLon;
      next.gcProfileSyncDismissedHome = false;
    } else if (!choice.applyHome && choice.dontAskAgain) {
      next.gcProfileSyncDismissedHome = true;
    }
  }
  return next;
}

/** One axis as the offer shows it: "N 47° 30.000"; minutes that round to 60.000 carry into the degrees. */
function offerAxis(value: number, positive: string, negative: string, degreeWidth: 2 | 3): string {
  const letter = value >= 0 ? positive : negative;
  const a = Math.abs(value);
  let degrees = Math.floor(a);
  let minutes = Number(((a - degrees) * 60).toFixed(3));
  if (minutes >= 60) {
    minutes = 0;
    degrees += 1;
  }
  return `${letter} ${String(degrees).padStart(degreeWidth, "0")}° ${minutes.toFixed(3).padStart(6, "0")}`;
}

/** A position of the offer: latitude and longitude joined by two blanks. */
export function formatOfferPosition(lat: number, lon: number): string {
  return `${offerAxis(lat, "N", "S", 2)}  ${offerAxis(lon, "E", "W", 3)}`;
}
