import { describe, expect, it, vi } from "vitest";
import { act, renderHook, waitFor } from "@testing-library/react";
import { uiTexts } from "../i18n/uiTexts";
import { DEFAULT_SETTINGS } from "../settings/normalizeSettings";
import type { AppSettings } from "../domain/appSettings";
import { emitHostEvent, host, resetHost } from "../test/fakeHost";
import { useProfileOffer } from "./useProfileOffer";

vi.mock("../host/adapter", async () => (await import("../test/fakeHost")).fakeAdapter);

const profile = { username: "Waldläufer42", homeLat: null, homeLon: null };

function setup() {
  resetHost({});
  const onSettingsChange = vi.fn();
  const showToast = vi.fn();
  const hook = renderHook(({ settings }: { settings: AppSettings }) => useProfileOffer({ settings, t: uiTexts.de, onSettingsChange, showToast }), {
    initialProps: { settings: DEFAULT_SETTINGS },
  });
  return { hook, onSettingsChange, showToast };
}

describe("useProfileOffer", () => {
  it("offers the same profile once, and again after the cacher name changed", async () => {
    const { hook } = setup();
    await waitFor(() => expect(host.listeners.has("gc-browser-user-profile")).toBe(true));
    act(() => emitHostEvent("gc-browser-user-profile", profile));
    expect(hook.result.current.profileOffer?.detectedUsername).toBe("Waldläufer42");
    act(() => hook.result.current.declineProfileOffer(false));
    act(() => emitHostEvent("gc-browser-user-profile", profile));
    expect(hook.result.current.profileOffer).toBeNull();
    hook.rerender({ settings: { ...DEFAULT_SETTINGS, cacherName: "Jemand" } });
    act(() => emitHostEvent("gc-browser-user-profile", profile));
    expect(hook.result.current.profileOffer?.existingName).toBe("Jemand");
  });

  it("saves an accepted offer and says so; a refusal for good is saved without a toast", async () => {
    const { hook, onSettingsChange, showToast } = setup();
    await waitFor(() => expect(host.listeners.has("gc-browser-user-profile")).toBe(true));
    act(() => emitHostEvent("gc-browser-user-profile", profile));
    act(() => hook.result.current.applyProfileOffer({ applyName: true, applyHome: false, dontAskAgain: false }));
    expect(onSettingsChange.mock.calls[0][0].cacherName).toBe("Waldläufer42");
    expect(showToast).toHaveBeenCalledWith("success", "Profildaten in den Einstellungen gespeichert.");
    hook.rerender({ settings: { ...DEFAULT_SETTINGS, cacherName: "Jemand" } });
    act(() => emitHostEvent("gc-browser-user-profile", profile));
    act(() => hook.result.current.declineProfileOffer(true));
    expect(onSettingsChange.mock.calls[1][0].gcProfileSyncDismissedName).toBe(true);
    expect(showToast).toHaveBeenCalledTimes(1);
    expect(hook.result.current.profileOffer).toBeNull();
  });
});
