// Names and texts the editor makes up itself: the new-macro template, the next
// free "Makro_{n}" and the file name an export suggests.
import type { MacroEntry } from "../../domain/macroRecords";

export type EditorLang = "de" | "en";

const TEMPLATE = {
  de: {
    head: "// Neues Makro (Rhai)\n// Verfügbare Listen: caches(), filtered_caches(), selected_caches()\n",
    count: "Anzahl gefilterter Caches: ",
  },
  en: {
    head: "// New Macro (Rhai)\n// Available lists: caches(), filtered_caches(), selected_caches()\n",
    count: "Filtered caches: ",
  },
};

export function newMacroTemplate(lang: EditorLang): string {
  const t = TEMPLATE[lang];
  return (
    t.head +
    "\n" +
    "let list = filtered_caches();\n" +
    `print("${t.count}" + list.len());\n` +
    "\n" +
    "for c in list {\n" +
    '    // print(c.gc_code + " " + c.name);\n' +
    "}\n"
  );
}

export const newMacroBase = (lang: EditorLang) => (lang === "en" ? "Macro" : "Makro");

/** The first "Makro_{n}" whose lower-case form no listed name has. */
export function nextMacroName(list: readonly MacroEntry[], lang: EditorLang): string {
  const taken = new Set(list.map((e) => e.name.toLowerCase()));
  for (let n = 1; ; n++) {
    const name = `${newMacroBase(lang)}_${n}`;
    if (!taken.has(name.toLowerCase())) return name;
  }
}

/** The export's suggested base name: characters no file name may hold become "_". */
export function exportBaseName(nameField: string, currentName: string): string {
  const base = nameField.trim() || currentName || "Makro";
  return base.replace(/[<>:"/\\|?*]+/g, "_").replace(/\.rhai$/i, "");
}
