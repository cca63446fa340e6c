// Every file export through the page's bridge on a real pocket query, the
// files checked as other programs read them, and the progress the page saw.
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import assert, { withProgram } from "./assert.mjs";
import { gpsbabelRows, gpxSchemaErrors, kmlSchemaErrors, ogrFeatures, sharedTestdata } from "./export_checks.mjs";

const homeZone = sharedTestdata("cachebox3/GS_PQ/6004539_HomeZone.gpx");
const homeZoneWaypoints = sharedTestdata("cachebox3/GS_PQ/6004539_HomeZone-wpts.gpx");

function unzipEntry(archive, entry, to) {
  execFileSync("sh", ["-c", `unzip -p "$1" "$2" > "$3"`, "sh", archive, entry, to]);
  return to;
}

export const flows = {
  "every export of an imported pocket query reads back": () =>
    withProgram(async (s) => {
      const out = join(s.dataHome, "exports");
      mkdirSync(out);
      assert.equal((await s.invoke("create_database", { name: "Export" })).ok, true);
      const imported = await s.invoke("import_gpx_files", { paths: [homeZone, homeZoneWaypoints] });
      assert.equal(imported.ok, true, imported.error);
      const list = await s.invoke("get_caches");
      const codes = list.value.map((c) => c.gcCode);
      assert.equal(codes.length, 500);
      const waypoints = list.value.reduce((n, c) => n + c.waypointCount, 0);

      await s.run(`const done = arguments[0];
        window.__progress = [];
        window.__SORVANE__.listen("transfer-progress", (e) => window.__progress.push(e.payload)).then(() => done(true));`);

      const exports = [
        ["export_gpx_file", { path: join(out, "all") }, "all.gpx"],
        ["export_gpx_file", { path: join(out, "split.gpx"), separateWaypointsFile: true }, "split.gpx"],
        ["export_gpx_file", { path: join(out, "packed"), separateWaypointsFile: true, asZip: true }, "packed.zip"],
        ["export_ggz_file", { path: join(out, "caches") }, "caches.ggz"],
        ["export_kml_file", { path: join(out, "plain.kml"), docName: "Export", lang: "de" }, "plain.kml"],
        ["export_kml_file", { path: join(out, "packed"), docName: "Export", lang: "en" }, "packed.kmz"],
        ["export_geojson_file", { path: join(out, "caches") }, "caches.geojson"],
        ["export_garmin_poi_csv_file", { path: join(out, "poi") }, "poi.csv"],
        ["export_html_tour_file", { path: join(out, "tour"), title: "HomeZone", lang: "de" }, "tour.html"],
      ];
      for (const [command, args, file] of exports) {
        const r = await s.invoke(command, { ...args, gcCodes: codes });
        assert.equal(r.ok, true, `${command}: ${r.error}`);
        assert.equal(r.value.path, join(out, file));
        assert.equal(r.value.cachesExported, 500, command);
      }
      const page = await s.invoke("export_csv_file", { path: join(out, "table"), content: "\uFEFF\"a\"\r\n" });
      assert.equal(page.value, join(out, "table.csv"));
      assert.deepEqual([...readFileSync(join(out, "table.csv"))].slice(0, 3), [0xef, 0xbb, 0xbf]);

      // Schemas.
      const gpxFiles = [
        join(out, "all.gpx"),
        join(out, "split.gpx"),
        join(out, "split_wpts.gpx"),
        unzipEntry(join(out, "packed.zip"), "packed.gpx", join(out, "zip-main.gpx")),
        unzipEntry(join(out, "packed.zip"), "packed_wpts.gpx", join(out, "zip-wpts.gpx")),
        unzipEntry(join(out, "caches.ggz"), "data/caches_001.gpx", join(out, "ggz-1.gpx")),
      ];
      for (const f of gpxFiles) assert.equal(gpxSchemaErrors(f), "", f);
      for (const f of [join(out, "plain.kml"), unzipEntry(join(out, "packed.kmz"), "doc.kml", join(out, "doc.kml"))])
        assert.equal(kmlSchemaErrors(f), "", f);

      // Read back.
      const rows = gpsbabelRows(join(out, "all.gpx"));
      assert.equal(rows.filter((r) => r.type !== "").length, 500);
      assert.equal(rows.length, 500 + waypoints);
      assert.deepEqual(rows.filter((r) => r.type !== "").map((r) => r.name), codes);
      assert.equal(ogrFeatures(join(out, "plain.kml")), 500 + waypoints);
      assert.equal(ogrFeatures(join(out, "packed.kmz")), 500 + waypoints);
      assert.equal(ogrFeatures(join(out, "caches.geojson")), 500 + waypoints);
      assert.equal(ogrFeatures(join(out, "poi.csv"), { options: ["-oo", "HEADERS=NO"] }), 500 + waypoints);
      const ggzData = ogrFeatures(`/vsizip/{${join(out, "caches.ggz")}}/data/caches_001.gpx`, { layers: ["waypoints"] });
      assert.equal(ggzData, 500 + waypoints);

      // The page saw both stages of every export, labelled.
      const progress = await s.exec("return window.__progress");
      const seen = new Set(progress.map((p) => `${p.kind} ${p.stage} ${p.label}`));
      for (const label of ["GPX", "GPX (ZIP)", "Garmin GGZ", "KML", "KMZ", "GeoJSON", "Garmin POI-CSV", "HTML"]) {
        assert.ok(seen.has(`export loading ${label}`), `loading ${label}`);
        assert.ok(seen.has(`export writing ${label}`), `writing ${label}`);
      }
      const last = progress.filter((p) => p.label === "HTML" && p.stage === "loading").pop();
      assert.deepEqual([last.current, last.total], [500, 500]);
    }),
};
