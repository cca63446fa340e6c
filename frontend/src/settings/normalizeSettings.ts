import { SETTINGS_STORAGE_KEY, type AppSettings } from "../domain/appSettings";

function isFiniteNumber(v: unknown): v is number {
  return typeof v === "number" && Number.isFinite(v);
}

function normalizeHome(lat: unknown, lon: unknown): { homeLat: number | null; homeLon: number | null } {
  if (isFiniteNumber(lat) && isFiniteNumber(lon) && Math.abs(lat) <= 90 && Math.abs(lon) <= 180) {
    return { homeLat: lat, homeLon: lon };
  }
  return { homeLat: null, homeLon: null };
}

/** Brings any value into a complete, valid settings record (missing keys take their defaults). */
export function normalizeSettings(input: unknown): AppSettings {
  const s = (input && typeof input === "object" ? input : {}) as Record<string, unknown>;
  const name = typeof s.cacherName === "string" ? s.cacherName.trim() : "";
  const labs = isFiniteNumber(s.labCacheFinds) ? Math.max(0, Math.floor(s.labCacheFinds)) : 0;
  return {
    language: s.language === "en" ? "en" : "de",
    theme: s.theme === "light" || s.theme === "system" ? s.theme : "dark",
    checkForUpdates: s.checkForUpdates !== false,
    listingBrowser: s.listingBrowser === "system" ? "system" : "internal",
    labCacheFinds: labs,
    cacherName: name ? name : null,
    ...normalizeHome(s.homeLat, s.homeLon),
    gcProfileSyncDismissedName: s.gcProfileSyncDismissedName === true,
    gcProfileSyncDismissedHome: s.gcProfileSyncDismissedHome === true,
    scrapeFavoritePoints: s.scrapeFavoritePoints !== false,
    scrapePersonalNote: s.scrapePersonalNote === true,
  };
}

export const DEFAULT_SETTINGS: AppSettings = normalizeSettings({});

/** The local copy of the settings, or the defaults when it is absent or unreadable. */
export function loadStoredSettings(): AppSettings {
  try {
    const text = window.localStorage.getItem(SETTINGS_STORAGE_KEY);
    if (!text) return normalizeSettings({});
    return normalizeSettings(JSON.parse(text));
  } catch {
    return normalizeSettings({});
  }
}

/** Writes the local copy; a failing storage is ignored. */
export function storeSettings(settings: AppSettings): void {
  try {
    window.localStorage.setItem(SETTINGS_STORAGE_KEY, JSON.stringify(settings));
  } catch {
    /* storage full or unavailable: the back end still holds the settings */
  }
}
