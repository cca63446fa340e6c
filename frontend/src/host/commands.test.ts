import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { COMMANDS, cacheExportCall, commandCall } from "./commands";

// The table the back end prints of its commands; a back-end test keeps the file equal to the print.
interface TableCommand {
  name: string;
  kind: string;
  args: Array<{ name: string; type: string; required: boolean }>;
}
const table: TableCommand[] = JSON.parse(readFileSync(join(process.cwd(), "src/host/commandTable.json"), "utf8"));

const listed = Object.entries(COMMANDS).map(([name, declared]) => ({
  name,
  args: Object.entries(declared.args as Record<string, { type: string; required: boolean }>)
    .map(([key, a]) => ({ name: key, type: a.type, required: a.required }))
    .sort((a, b) => (a.name < b.name ? -1 : 1)),
}));
const printed = table.map((c) => ({ name: c.name, args: [...c.args].sort((a, b) => (a.name < b.name ? -1 : 1)) }));

describe("the interface's list of commands", () => {
  it("names the back end's commands, no more and no fewer", () => {
    const names = new Set(listed.map((c) => c.name));
    const backEnd = new Set(printed.map((c) => c.name));
    expect({ onlyHere: [...names].filter((n) => !backEnd.has(n)), onlyInTheBackEnd: [...backEnd].filter((n) => !names.has(n)) }).toEqual({
      onlyHere: [],
      onlyInTheBackEnd: [],
    });
  });

  it.each(printed.map((c) => [c.name, c] as const))("%s takes the back end's argument keys, types and required ones", (name, c) => {
    expect(listed.find((l) => l.name === name)?.args).toEqual(c.args);
  });
});

describe("calls made ahead", () => {
  it("carry the command and its arguments; a cache export adds the file and the caches", () => {
    expect(commandCall("get_caches")).toEqual({ name: "get_caches", args: {} });
    expect(commandCall("import_gsak_database", { path: "/d/a.db3" })).toEqual({ name: "import_gsak_database", args: { path: "/d/a.db3" } });
    expect(cacheExportCall("export_kml_file", { docName: "Harz", lang: "de" })("/d/h.kmz", ["GC1"])).toEqual({
      name: "export_kml_file",
      args: { path: "/d/h.kmz", gcCodes: ["GC1"], docName: "Harz", lang: "de" },
    });
  });
});
