// Checks of exported files shared by the end-to-end flows: the schemas the
// back end's tests use, and gpsbabel and GDAL reading the files back.
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { projectRoot, sharedTestdata } from "./webdriver.mjs";

export { sharedTestdata };

let gpxWrapper;
function gpxSchema() {
  if (gpxWrapper) return gpxWrapper;
  const dir = mkdtempSync(join(tmpdir(), "sorvane-xsd-"));
  process.on("exit", () => rmSync(dir, { recursive: true, force: true }));
  gpxWrapper = join(dir, "gpx-export.xsd");
  writeFileSync(
    gpxWrapper,
    `<?xml version="1.0" encoding="utf-8"?>
<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" elementFormDefault="qualified">
  <xsd:include schemaLocation="${sharedTestdata("schemas/gpx/master.xsd")}"/>
  <xsd:import namespace="http://www.gsak.net/xmlv1/6" schemaLocation="${join(projectRoot, "tests/exports/schemas/gsak-lax.xsd")}"/>
</xsd:schema>
`,
  );
  return gpxWrapper;
}

function schemaErrors(schema, file) {
  const r = spawnSync("xmllint", ["--noout", "--nonet", "--schema", schema, file], { encoding: "utf8" });
  return r.status === 0 ? "" : r.stderr;
}

export const gpxSchemaErrors = (file) => schemaErrors(gpxSchema(), file);
export const kmlSchemaErrors = (file) => schemaErrors(sharedTestdata("schemas/kml/kml22gx.xsd"), file);

// gpsbabel's unicsv rows of a GPX file: {name, type}; a geocache has a type.
export function gpsbabelRows(file) {
  const text = execFileSync("gpsbabel", ["-i", "gpx", "-f", file, "-o", "unicsv", "-F", "-"], { encoding: "utf8" });
  const lines = text.split("\n").filter((l) => l.trim() !== "");
  const split = (line) => {
    const out = [""];
    let quoted = false;
    for (let i = 0; i < line.length; i++) {
      const c = line[i];
      if (c === '"') {
        if (quoted && line[i + 1] === '"') (out[out.length - 1] += '"'), i++;
        else quoted = !quoted;
      } else if (c === "," && !quoted) out.push("");
      else if (c !== "\r") out[out.length - 1] += c;
    }
    return out;
  };
  const header = split(lines[0]);
  return lines.slice(1).map((l) => {
    const f = split(l);
    return { name: f[header.indexOf("Name")], type: header.includes("Type") ? f[header.indexOf("Type")] ?? "" : "" };
  });
}

// Features of every layer GDAL reads from a source (or of the named layers).
export function ogrFeatures(source, { options = [], layers = [] } = {}) {
  const text = execFileSync("ogrinfo", ["-ro", "-al", "-so", ...options, source, ...layers], { encoding: "utf8" });
  return [...text.matchAll(/Feature Count: (\d+)/g)].reduce((n, m) => n + Number(m[1]), 0);
}
