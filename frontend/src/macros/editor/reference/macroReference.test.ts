import { describe, expect, it } from "vitest";
import { filterHelpSections } from "../helpSearch";
import { MACRO_BUILTINS } from "../rhaiWords";
import { macroReference } from "./macroReference";

const ids = ["basics", "read", "filter", "fields", "write", "utils", "safety", "gui", "browser_safe", "browser_control"];

describe("macro API reference", () => {
  it.each(["de", "en"])("%s has the ten sections in order, each item complete", (lang) => {
    const sections = macroReference(lang);
    expect(sections.map((s) => s.id)).toEqual(ids);
    expect(sections.map((s) => s.items.length)).toEqual([4, 16, 8, 9, 31, 8, 4, 5, 6, 5]);
    for (const item of sections.flatMap((s) => s.items)) {
      expect(item.signature.trim()).not.toBe("");
      expect(item.description.trim()).not.toBe("");
      if (item.snippet !== undefined) expect(item.snippet.endsWith("\n")).toBe(true);
    }
    const noSnippets = sections.filter((s) => s.id === "fields" || s.id === "safety").flatMap((s) => s.items);
    expect(noSnippets.every((i) => i.snippet === undefined)).toBe(true);
  });

  it("German and English differ only in their texts", () => {
    const shape = (lang: string) => macroReference(lang).map((s) => [s.id, !!s.intro, s.items.map((i) => !!i.snippet)]);
    expect(shape("de")).toEqual(shape("en"));
    expect(macroReference("fr")).toBe(macroReference("de"));
  });

  it("names every script function somewhere in its signatures", () => {
    const text = macroReference("en").flatMap((s) => s.items.map((i) => i.signature)).join(" ");
    const missing = MACRO_BUILTINS.filter((name) => !new RegExp(`\\b${name}\\b`).test(text));
    expect(missing).toEqual([]);
  });

  it.each([
    ["de", "sql", ["read"], ['sql_query("SELECT ...")']],
    ["de", "Hilfsfunktionen", ["utils"], null],
    ["en", "  BROWSER_EVAL ", ["browser_control"], ['browser_eval("js_code")']],
  ])("%s search %j keeps %j", (lang, search, sectionIds, signatures) => {
    const found = filterHelpSections(macroReference(lang), search);
    expect(found.map((s) => s.id)).toEqual(sectionIds);
    if (signatures) expect(found[0].items.map((i) => i.signature)).toEqual(signatures);
    else expect(found[0].items).toHaveLength(8);
  });

  it.each([
    ["de", /nur Datenbankänderungen/, /nur als Importe aus dem Makro-Ordner/],
    ["en", /database changes only/, /only as imports from the macros folder/],
  ])("%s safety texts say what a dry run and the sandbox really do", (lang, dry, sandbox) => {
    const safety = macroReference(lang).find((s) => s.id === "safety")!;
    expect(safety.items[0].description).toMatch(dry);
    expect(safety.items[2].description).toMatch(sandbox);
    expect(safety.items[2].description).toMatch(/5[.,]000[.,]000/);
  });

  it.each(["de", "en"])("%s log item says a float goes to the logarithm and prints nothing", (lang) => {
    const log = macroReference(lang).find((s) => s.id === "utils")!.items[0];
    expect(log.description).toMatch(lang === "de" ? /Logarithmus und schreibt nichts/ : /logarithm and prints nothing/);
  });
});
