import { afterEach, describe, expect, it, vi } from "vitest";
import { applyTheme, resolveTheme } from "./applyTheme";
import { stubColorScheme } from "../test/matchMedia";

afterEach(() => vi.unstubAllGlobals());

const root = () => document.documentElement;

describe("applyTheme", () => {
  it.each([
    ["dark", false, "dark"],
    ["light", false, "light"],
    ["system", false, "dark"],
    ["system", true, "light"],
    ["dark", true, "dark"],
  ] as const)("%s with a light system %s resolves to %s", (theme, light, resolved) => {
    stubColorScheme(light);
    expect(resolveTheme(theme)).toBe(resolved);
    applyTheme(theme, "en");
    expect(root().getAttribute("data-theme")).toBe(resolved);
    expect(root().style.colorScheme).toBe(resolved);
    expect(root().getAttribute("lang")).toBe("en");
  });

  it("follows the system while 'system' is chosen and stops after cleanup", () => {
    const scheme = stubColorScheme(false);
    const cleanup = applyTheme("system", "de");
    expect(root().getAttribute("data-theme")).toBe("dark");
    scheme.setLight(true);
    expect(root().getAttribute("data-theme")).toBe("light");
    cleanup();
    expect(scheme.listenerCount()).toBe(0);
    scheme.setLight(false);
    expect(root().getAttribute("data-theme")).toBe("light");
  });

  it("does not listen to the system with a fixed theme", () => {
    const scheme = stubColorScheme(false);
    applyTheme("dark", "de");
    scheme.setLight(true);
    expect(root().getAttribute("data-theme")).toBe("dark");
    expect(scheme.listenerCount()).toBe(0);
  });

  it("treats a page without matchMedia as dark", () => {
    vi.stubGlobal("matchMedia", undefined);
    applyTheme("system", "de");
    expect(root().getAttribute("data-theme")).toBe("dark");
  });
});
