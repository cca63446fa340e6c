import { describe, expect, it } from "vitest";
import { exportBaseName, newMacroTemplate, nextMacroName } from "./macroNames";
import type { MacroEntry } from "../../domain/macroRecords";

const entry = (name: string): MacroEntry => ({ name, path: `/m/${name}.rhai`, code: "", updatedAt: "" });

describe("macro names", () => {
  it.each([
    [[], "de", "Makro_1"],
    [["makro_1", "Makro_2"], "de", "Makro_3"],
    [["Macro_1"], "en", "Macro_2"],
    [["Macro_1"], "de", "Makro_1"],
  ] as const)("next free name after %j (%s) is %s", (names, lang, expected) => {
    expect(nextMacroName(names.map(entry), lang)).toBe(expected);
  });

  it.each([
    ["  Tour ", "", "Tour"],
    ["", "Alt", "Alt"],
    ["", "", "Makro"],
    ['a<>b:"c/\\|?*d', "", "a_b_c_d"],
    ["Tour.RHAI", "", "Tour"],
  ])("export of name field %j (current %j) suggests %j", (field, current, expected) => {
    expect(exportBaseName(field, current)).toBe(expected);
  });

  it.each(["de", "en"] as const)("%s template ends with a line feed and loops over the filtered list", (lang) => {
    const text = newMacroTemplate(lang);
    expect(text.endsWith("}\n")).toBe(true);
    expect(text).toContain("let list = filtered_caches();\n");
    expect(text.split("\n")[0]).toBe(lang === "de" ? "// Neues Makro (Rhai)" : "// New Macro (Rhai)");
  });
});
