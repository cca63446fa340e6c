// A macro folder in memory behind the fake host, for the editor's tests.
import { host, resetHost } from "../../../test/fakeHost";
import type { MacroEntry } from "../../../domain/macroRecords";

export const EXAMPLE_CODE = "// example\nprint(1);\n";
export const GUI_EXAMPLE_CODE = "// gui example\nalert(\"x\");\n";

export const entry = (name: string, code = `// ${name}\n`): MacroEntry => ({ name, path: `/m/${name}.rhai`, code, updatedAt: "" });

export function macroStore(names: string[], extra: Record<string, (args?: Record<string, unknown>) => unknown> = {}) {
  const store = { list: names.map((n) => entry(n)), args: [] as Array<[string, unknown]> };
  const record = (cmd: string) => (args?: Record<string, unknown>) => {
    store.args.push([cmd, args]);
  };
  resetHost({
    list_macros: () => {
      // Like the storage: an empty folder gets the example back.
      if (store.list.length === 0) store.list = [entry("Beispiel_Makro", EXAMPLE_CODE)];
      return store.list.map((e) => ({ ...e }));
    },
    save_macro: (args) => {
      record("save_macro")(args);
      const name = String(args?.name).replace(/\//g, "_");
      const saved = entry(name, String(args?.code));
      store.list = [...store.list.filter((e) => e.name !== name), saved].sort((a, b) => a.name.localeCompare(b.name));
      return saved;
    },
    delete_macro: (args) => {
      record("delete_macro")(args);
      store.list = store.list.filter((e) => e.name !== args?.name);
      return null;
    },
    export_macro_file: (args) => record("export_macro_file")(args),
    get_example_macro_code: () => EXAMPLE_CODE,
    get_gui_example_macro_code: () => GUI_EXAMPLE_CODE,
    inspect_macro_capabilities: () => ({ usesPrivilegedBrowser: false, privilegedBrowserCalls: [] }),
    ...extra,
  });
  return store;
}

/** The commands sent, without the list reloads. */
export const commandsSent = () => host.calls.filter((c) => c !== "list_macros");
