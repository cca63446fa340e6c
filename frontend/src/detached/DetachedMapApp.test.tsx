import { afterEach, describe, expect, it, vi } from "vitest";
import { render } from "@testing-library/react";
import { SETTINGS_STORAGE_KEY } from "../domain/appSettings";
import { stubColorScheme } from "../test/matchMedia";
import { DetachedMapApp } from "./DetachedMapApp";

afterEach(() => vi.unstubAllGlobals());

describe("DetachedMapApp", () => {
  it.each([
    ["no stored copy", null, "dark", "de"],
    ["a stored copy", { language: "en", theme: "light" }, "light", "en"],
    ["a stored 'system' on a light system", { theme: "system" }, "light", "de"],
  ])("applies theme and language from %s", (_name, copy, theme, lang) => {
    stubColorScheme(true);
    if (copy) window.localStorage.setItem(SETTINGS_STORAGE_KEY, JSON.stringify(copy));
    render(<DetachedMapApp />);
    expect(document.documentElement.getAttribute("data-theme")).toBe(theme);
    expect(document.documentElement.getAttribute("lang")).toBe(lang);
  });
});
