import { describe, expect, it } from "vitest";
import { uiTexts } from "./uiTexts";

type Entry = [string, unknown];

function kindOf(value: unknown): string {
  if (typeof value === "function") return `formatter/${value.length}`;
  if (Array.isArray(value)) return "list";
  return typeof value;
}

const de = Object.entries(uiTexts.de) as Entry[];
const en = Object.entries(uiTexts.en) as Entry[];

describe("the two text tables", () => {
  it("hold the same keys in the same order", () => {
    expect(en.map(([k]) => k)).toEqual(de.map(([k]) => k));
  });

  it("give every key the same kind and formatter arity in both languages", () => {
    const mismatched = de.filter(([k, v]) => kindOf(v) !== kindOf((uiTexts.en as Record<string, unknown>)[k]));
    expect(mismatched.map(([k]) => k)).toEqual([]);
  });

  it("have the documented size and mix of kinds", () => {
    const counts: Record<string, number> = {};
    for (const [, v] of de) counts[kindOf(v)] = (counts[kindOf(v)] ?? 0) + 1;
    expect(de).toHaveLength(1321);
    expect(counts).toEqual({
      string: 1108,
      list: 2,
      "formatter/1": 148,
      "formatter/2": 38,
      "formatter/3": 18,
      "formatter/4": 3,
      "formatter/5": 3,
      "formatter/6": 1,
    });
  });

  it("have plain texts without line breaks and never empty", () => {
    const bad = [...de, ...en].filter(([, v]) => typeof v === "string" && (v === "" || /[\r\n]/.test(v)));
    expect(bad.map(([k]) => k)).toEqual([]);
  });

  it("keep German typographic quotes out of the English table and straight quotes out of the German", () => {
    const strings = (t: Entry[]) => t.filter(([, v]) => typeof v === "string") as Array<[string, string]>;
    expect(strings(en).filter(([, v]) => v.includes("„")).map(([k]) => k)).toEqual([]);
    expect(strings(de).filter(([, v]) => v.includes('"')).map(([k]) => k)).toEqual([]);
  });

  it("list the month abbreviations from January", () => {
    expect(uiTexts.de.statsMonthsShort).toEqual(["Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"]);
    expect(uiTexts.en.statsMonthsShort).toEqual(["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]);
  });

  it("name the product in its window and About texts", () => {
    expect([uiTexts.de.mapDetachedWindowTitle, uiTexts.en.mapDetachedWindowTitle]).toEqual(["Sorvane — Karte", "Sorvane — Map"]);
    expect([uiTexts.de.aboutTitle, uiTexts.en.aboutTooltip]).toEqual(["Über Sorvane", "About Sorvane"]);
    expect(uiTexts.de.settingsCacherNamePlaceholder.startsWith("z. B. ")).toBe(true);
    expect(uiTexts.en.settingsCacherNamePlaceholder.startsWith("e.g. ")).toBe(true);
  });
});
