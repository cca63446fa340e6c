import { describe, expect, it } from "vitest";
import { DEFAULT_SETTINGS, loadStoredSettings, normalizeSettings } from "./normalizeSettings";
import { SETTINGS_STORAGE_KEY } from "../domain/appSettings";

describe("normalizeSettings", () => {
  it("gives the defaults for an empty object and for non-objects", () => {
    const defaults = {
      language: "de",
      theme: "dark",
      checkForUpdates: true,
      listingBrowser: "internal",
      labCacheFinds: 0,
      cacherName: null,
      homeLat: null,
      homeLon: null,
      gcProfileSyncDismissedName: false,
      gcProfileSyncDismissedHome: false,
      scrapeFavoritePoints: true,
      scrapePersonalNote: false,
    };
    expect(normalizeSettings({})).toEqual(defaults);
    expect(normalizeSettings(null)).toEqual(defaults);
    expect(normalizeSettings("x")).toEqual(defaults);
    expect(Object.keys(normalizeSettings({}))).toEqual(Object.keys(defaults));
  });

  it.each([
    [{ language: "en" }, { language: "en" }],
    [{ language: "EN" }, { language: "de" }],
    [{ language: "fr" }, { language: "de" }],
    [{ theme: "light" }, { theme: "light" }],
    [{ theme: "system" }, { theme: "system" }],
    [{ theme: "blue" }, { theme: "dark" }],
    [{ theme: "Light" }, { theme: "dark" }],
    [{ checkForUpdates: false }, { checkForUpdates: false }],
    [{ checkForUpdates: "false" }, { checkForUpdates: true }],
    [{ listingBrowser: "system" }, { listingBrowser: "system" }],
    [{ listingBrowser: "" }, { listingBrowser: "internal" }],
    [{ labCacheFinds: 12.7 }, { labCacheFinds: 12 }],
    [{ labCacheFinds: -3 }, { labCacheFinds: 0 }],
    [{ labCacheFinds: Number.NaN }, { labCacheFinds: 0 }],
    [{ labCacheFinds: "5" }, { labCacheFinds: 0 }],
    [{ cacherName: "  Waldläufer42  " }, { cacherName: "Waldläufer42" }],
    [{ cacherName: "   " }, { cacherName: null }],
    [{ cacherName: 42 }, { cacherName: null }],
    [{ homeLat: 50.1, homeLon: 8.6 }, { homeLat: 50.1, homeLon: 8.6 }],
    [{ homeLat: -90, homeLon: 180 }, { homeLat: -90, homeLon: 180 }],
    [{ homeLat: 50.1 }, { homeLat: null, homeLon: null }],
    [{ homeLat: 91, homeLon: 10 }, { homeLat: null, homeLon: null }],
    [{ homeLat: 45, homeLon: Number.POSITIVE_INFINITY }, { homeLat: null, homeLon: null }],
    [{ homeLat: "50", homeLon: "8" }, { homeLat: null, homeLon: null }],
    [{ gcProfileSyncDismissedName: true }, { gcProfileSyncDismissedName: true }],
    [{ gcProfileSyncDismissedHome: 1 }, { gcProfileSyncDismissedHome: false }],
    [{ scrapeFavoritePoints: false }, { scrapeFavoritePoints: false }],
    [{ scrapePersonalNote: true }, { scrapePersonalNote: true }],
    [{ scrapePersonalNote: "true" }, { scrapePersonalNote: false }],
  ])("%j → %j", (input, expected) => {
    expect(normalizeSettings(input)).toEqual({ ...DEFAULT_SETTINGS, ...expected });
  });
});

describe("loadStoredSettings", () => {
  it.each([
    ["absent", null, DEFAULT_SETTINGS],
    ["empty", "", DEFAULT_SETTINGS],
    ["not JSON", "{nope", DEFAULT_SETTINGS],
    ["JSON null", "null", DEFAULT_SETTINGS],
    ["a stored copy", JSON.stringify({ language: "en", theme: "blue", labCacheFinds: 12.7, homeLat: 3 }), { ...DEFAULT_SETTINGS, language: "en", labCacheFinds: 12 }],
  ])("%s", (_name, stored, expected) => {
    if (stored !== null) window.localStorage.setItem(SETTINGS_STORAGE_KEY, stored);
    expect(loadStoredSettings()).toEqual(expected);
  });
});
