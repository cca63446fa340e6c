export type Language = "de" | "en";
export type ThemeSetting = "dark" | "light" | "system";
export type ListingBrowser = "internal" | "system";

/** The application settings as exchanged with the back end; keys in this order. */
export interface AppSettings {
  language: Language;
  theme: ThemeSetting;
  checkForUpdates: boolean;
  listingBrowser: ListingBrowser;
  labCacheFinds: number;
  cacherName: string | null;
  homeLat: number | null;
  homeLon: number | null;
  gcProfileSyncDismissedName: boolean;
  gcProfileSyncDismissedHome: boolean;
  scrapeFavoritePoints: boolean;
  scrapePersonalNote: boolean;
}

export const SETTINGS_STORAGE_KEY = "sorvane-settings";
