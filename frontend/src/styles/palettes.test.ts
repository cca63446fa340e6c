import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";

// Vitest does not load stylesheets, so the file is read as text.
const css = readFileSync(resolve(process.cwd(), "src/styles/theme.css"), "utf8");

function block(selectorStart: string): Map<string, string> {
  const start = css.indexOf(selectorStart);
  const body = css.slice(css.indexOf("{", start) + 1, css.indexOf("}", start));
  const vars = new Map<string, string>();
  for (const m of body.matchAll(/(--[\w-]+)\s*:\s*([^;]+);/g)) vars.set(m[1], m[2].trim());
  return vars;
}

const dark = block(":root,");
const light = block('[data-theme="light"]');
const colourVars = [...dark.keys()].filter((k) => !k.startsWith("--z-") && !k.startsWith("--font-") && !/height|transition/.test(k));

/** The WCAG contrast ratio of two opaque hex colours (3 or 6 digits). */
function contrast(a: string, b: string): number {
  const luminance = (hex: string) => {
    const six = hex.length === 4 ? `#${[...hex.slice(1)].map((d) => d + d).join("")}` : hex;
    const [r, g, bl] = [1, 3, 5].map((i) => {
      const c = parseInt(six.slice(i, i + 2), 16) / 255;
      return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

describe("the palettes", () => {
  // The map card's "Found" pill is amber text on the card (--bg-elevated) in either theme.
  it.each([["dark", dark], ["light", light]] as const)("give the %s 'Found' text at least 4.5:1 on the card and the surface", (_name, palette) => {
    const found = palette.get("--found-text")!;
    for (const bg of ["--bg-elevated", "--bg-surface"]) expect(contrast(found, palette.get(bg)!), bg).toBeGreaterThanOrEqual(4.5);
    expect(readFileSync(resolve(process.cwd(), "src/styles/map.css"), "utf8")).toContain(".pill-found { color: var(--found-text); }");
  });

  it("declare the dark palette on :root and [data-theme=dark] together, the light one after it", () => {
    expect(css).toMatch(/:root,\s*\[data-theme="dark"\]\s*\{/);
    expect(css.indexOf('[data-theme="light"]')).toBeGreaterThan(css.indexOf(":root,"));
  });

  it("give every colour variable a light value and leave the fonts to the dark block", () => {
    expect(colourVars.filter((k) => !light.has(k))).toEqual([]);
    expect([...light.keys()].filter((k) => !dark.has(k))).toEqual([]);
    expect(light.has("--font-sans")).toBe(false);
    expect(dark.get("--font-sans")).toContain("system-ui");
  });

  it("define the variables that views use beyond the base table in both palettes", () => {
    for (const v of ["--bg-input", "--bg-panel", "--bg-subtle", "--border-subtle"]) {
      expect(dark.has(v), v).toBe(true);
      expect(light.has(v), v).toBe(true);
    }
  });

  it("write colours as 3-, 6- or 8-digit hex", () => {
    const hex = /^#(?:[0-9a-f]{3}|[0-9a-f]{6}|[0-9a-f]{8})$/i;
    const bad = [...dark, ...light].filter(([k, v]) => k.startsWith("--bg") || k.startsWith("--text") || k.startsWith("--border") ? !hex.test(v) : false);
    expect(bad).toEqual([]);
  });

  it("stack the toast above dialogs and the drop overlay above the toast", () => {
    const z = (k: string) => Number(dark.get(k));
    expect(z("--z-toast")).toBeGreaterThan(z("--z-macro-popup"));
    expect(z("--z-macro-popup")).toBeGreaterThan(z("--z-modal"));
    expect(z("--z-drag-drop")).toBeGreaterThan(z("--z-toast"));
  });
});
