import { describe, expect, it } from "vitest";
import { DEFAULT_SETTINGS } from "../settings/normalizeSettings";
import type { AppSettings } from "../domain/appSettings";
import { profileOfferFor, settingsAfterChoice } from "./profileOffer";

const settings = (over: Partial<AppSettings> = {}): AppSettings => ({ ...DEFAULT_SETTINGS, ...over });
const profile = { username: " Waldläufer42 ", homeLat: 50.11092, homeLon: 8.68212 };

describe("profileOfferFor", () => {
  it.each<[string, unknown, Partial<AppSettings>, [boolean, boolean] | null]>([
    ["name and home when the settings hold neither", profile, {}, [true, true]],
    ["nothing for the same name and a home within 1e-4", profile, { cacherName: "Waldläufer42", homeLat: 50.11099, homeLon: 8.68205 }, null],
    ["the home when it moved further", profile, { cacherName: "Waldläufer42", homeLat: 50.1111, homeLon: 8.68212 }, [false, true]],
    ["no name once the user declined it for good", profile, { gcProfileSyncDismissedName: true }, [false, true]],
    ["no home once the user declined it for good", profile, { gcProfileSyncDismissedHome: true }, [true, false]],
    ["no home at 0, 0", { username: "A", homeLat: 0, homeLon: 0 }, {}, [true, false]],
    ["no home out of range", { username: "A", homeLat: 91, homeLon: 8 }, {}, [true, false]],
    ["no name for blanks", { username: "  ", homeLat: 50, homeLon: 8 }, {}, [false, true]],
    ["nothing for a missing payload", null, {}, null],
  ])("offers %s", (_name, payload, over, expected) => {
    const found = profileOfferFor(payload, settings(over));
    expect(found && [found.offer.offerName, found.offer.offerHome]).toEqual(expected);
  });

  it("keys an offer by what it offers, so a home that moves in the sixth decimal is the same offer", () => {
    const a = profileOfferFor(profile, settings())!;
    const b = profileOfferFor({ ...profile, homeLat: 50.110921 }, settings())!;
    expect(a.key).toBe(JSON.stringify(["Waldläufer42", "50.11092", "8.68212"]));
    expect(b.key).toBe(a.key);
    expect(a.offer.detectedUsername).toBe("Waldläufer42");
  });
});

describe("settingsAfterChoice", () => {
  const offer = profileOfferFor(profile, settings({ cacherName: "Alt" }))!.offer;

  it("takes over what was chosen and asks again about the rest", () => {
    const next = settingsAfterChoice(settings({ cacherName: "Alt", gcProfileSyncDismissedName: false }), offer, { applyName: true, applyHome: false, dontAskAgain: false });
    expect([next.cacherName, next.homeLat, next.gcProfileSyncDismissedName, next.gcProfileSyncDismissedHome]).toEqual(["Waldläufer42", null, false, false]);
  });

  it("remembers a refusal for good only with don't ask again", () => {
    const next = settingsAfterChoice(settings({ cacherName: "Alt" }), offer, { applyName: false, applyHome: true, dontAskAgain: true });
    expect([next.cacherName, next.homeLat, next.homeLon, next.gcProfileSyncDismissedName, next.gcProfileSyncDismissedHome]).toEqual(["Alt", 50.11092, 8.68212, true, false]);
  });
});
