import { afterEach, describe, expect, it, vi } from "vitest";
import { renderHook } from "@testing-library/react";
import { invoke, openUrl } from "../../host/adapter";
import { useBrowserLinks } from "./useBrowserLinks";

vi.mock("../../host/adapter", () => ({ invoke: vi.fn(() => Promise.resolve(null)), openUrl: vi.fn(() => Promise.resolve()) }));

function links(listingBrowser = "internal", hasActiveDb = true) {
  const showToast = vi.fn();
  const showGeocachingTab = vi.fn();
  const { result } = renderHook(() =>
    useBrowserLinks({ hasActiveDb, listingBrowser, showToast, showGeocachingTab, siteImportUnavailableText: "nicht da" }),
  );
  return { ...result.current, showToast, showGeocachingTab };
}

afterEach(() => vi.clearAllMocks());

describe("useBrowserLinks", () => {
  it("opens a listing in the browser view, or in the system browser when the setting says so", () => {
    const inside = links();
    inside.openListing("https://coord.info/GC1A2B");
    expect(inside.showGeocachingTab).toHaveBeenCalled();
    expect(invoke).toHaveBeenCalledWith("gc_browser_open_url", { url: "https://coord.info/GC1A2B" });

    const outside = links("system");
    outside.openListing("https://coord.info/GC1A2B");
    expect(openUrl).toHaveBeenCalledWith("https://coord.info/GC1A2B");
    expect(outside.showGeocachingTab).not.toHaveBeenCalled();
  });

  // Without the browser view a site import could be neither signed in nor watched.
  it("says a site import is not available instead of starting a run nobody sees", () => {
    const l = links();
    l.startLabsImport();
    l.importProjectGcList(["GC1A2B", "GC2"]);
    expect(l.showToast).toHaveBeenCalledTimes(2);
    expect(l.showToast).toHaveBeenCalledWith("error", "nicht da");
    expect(invoke).not.toHaveBeenCalled();
  });

  it("leaves a Project-GC list without codes or without a collection alone", () => {
    links().importProjectGcList([" ", "TB123"]);
    links("internal", false).importProjectGcList(["GC1A2B"]);
    expect(invoke).not.toHaveBeenCalled();
  });
});
