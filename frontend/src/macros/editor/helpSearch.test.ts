import { describe, expect, it } from "vitest";
import { appendSnippet, filterHelpSections, insertSnippet, type HelpSection } from "./helpSearch";

const sections: HelpSection[] = [
  {
    id: "read",
    title: "Caches & Daten lesen",
    items: [
      { signature: "caches()", description: "Alle Caches der Sammlung." },
      { signature: 'sql_query("SELECT ...")', description: "Eine lesende Abfrage." },
    ],
  },
  {
    id: "utils",
    title: "Hilfsfunktionen & Ausgabe",
    items: [
      { signature: "rot13(text)", description: "Verschiebt Buchstaben." },
      { signature: "round(zahl, nachkommastellen)", description: "Rundet eine Zahl." },
    ],
  },
];

describe("filterHelpSections", () => {
  it.each([
    ["empty search keeps all", "  ", ["read:2", "utils:2"]],
    ["signature match, case ignored", "SQL", ["read:1"]],
    ["description match", "rundet", ["utils:1"]],
    ["a section title keeps the whole section", " hilfsfunktionen ", ["utils:2"]],
    ["nothing", "xyz", []],
  ])("%s", (_name, search, expected) => {
    expect(filterHelpSections(sections, search).map((s) => `${s.id}:${s.items.length}`)).toEqual(expected);
  });
});

describe("snippets", () => {
  it.each([
    ["", "x;\n", "x;\n"],
    ["a;\n", "x;\n", "a;\nx;\n"],
    ["a;", "x;\n", "a;\nx;\n"],
  ])("appending to %j", (code, snippet, expected) => {
    expect(appendSnippet(code, snippet)).toBe(expected);
  });

  it("replaces the selection and puts the caret behind the snippet", () => {
    expect(insertSnippet("let a = OLD;", 8, 11, "caches()")).toEqual({ code: "let a = caches();", caret: 16 });
  });
});
