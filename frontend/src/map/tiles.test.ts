import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { BASE_LAYERS, baseLayer, tileHostPattern, tileTemplate } from "./tiles";

function policyImageSources(): string[] {
  const source = readFileSync(resolve(__dirname, "../../../src/shell/gtk_host.cpp"), "utf8");
  const start = source.indexOf("kContentSecurityPolicy =");
  const end = source.indexOf(";\n", start);
  const policy = [...source.slice(start, end).matchAll(/"([^"]*)"/g)].map((m) => m[1]).join("");
  const img = policy.split(";").map((d) => d.trim()).find((d) => d.startsWith("img-src "));
  return img!.split(/\s+/).slice(1);
}

describe("base layers", () => {
  it("use exactly the tile hosts the program's policy allows", () => {
    const remote = policyImageSources().filter((s) => s.startsWith("https://"));
    expect(remote.sort()).toEqual(BASE_LAYERS.map(tileHostPattern).sort());
  });

  it("keep the order of the layer switch and the maximum zooms", () => {
    expect(BASE_LAYERS.map((l) => [l.id, l.maxZoom])).toEqual([
      ["osm", 19],
      ["topo", 17],
      ["sat", 19],
      ["cycle", 19],
    ]);
  });

  it("a test tile server gets the layer id and the service's path, Esri row before column", () => {
    expect(tileTemplate(baseLayer("sat"), "http://127.0.0.1:9")).toBe(
      "http://127.0.0.1:9/sat/ArcGIS/rest/services/World_Imagery/MapServer/tile/{z}/{y}/{x}",
    );
    expect(tileTemplate(baseLayer("osm"), null)).toBe("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
  });
});
