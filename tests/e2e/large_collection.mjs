// A generated collection for the speed flows: caches spread over a rectangle
// of south-west Germany, written as one pocket-query-like GPX file.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { ok, reload } from "./page.mjs";

/** The fields of generated cache number i. */
export function cacheData(i) {
  const code = `GC${(0x10000 + i).toString(36).toUpperCase()}`;
  return {
    gcCode: code,
    name: `Cache ${(i * 7919) % 100003} ${["Alpha", "Brücke", "Mühle", "Zeche", "Quelle"][i % 5]}`,
    cacheType: ["Traditional Cache", "Multi-cache", "Unknown Cache", "Earthcache", "Virtual Cache"][i % 5],
    container: ["Micro", "Small", "Regular", "Large", "Other"][i % 5],
    difficulty: 1 + (i % 9) / 2,
    terrain: 1 + ((i * 3) % 9) / 2,
    lat: 47 + (i % 1000) / 200,
    lon: 6 + Math.floor(i / 1000) / 20,
    available: i % 17 !== 0,
    archived: i % 31 === 0,
    found: i % 11 === 0,
  };
}

const LOG_TYPES = ["Found it", "Didn't find it", "Write note", "Found it", "Needs Maintenance"];
const xml = (t) => String(t).replace(/&/g, "&amp;").replace(/</g, "&lt;");

/** A pocket-query-like GPX file of `count` caches with three logs each. */
export function writeLargeGpx(file, count) {
  const parts = ['<?xml version="1.0" encoding="utf-8"?>\n<gpx version="1.0" creator="Groundspeak Pocket Query" xmlns="http://www.topografix.com/GPX/1/0">\n'];
  for (let i = 0; i < count; i++) {
    const c = cacheData(i);
    const logs = [0, 1, 2]
      .map((k) => `<groundspeak:log id="${i * 3 + k + 1}"><groundspeak:date>20${10 + ((i + k) % 14)}-0${1 + (k % 9)}-1${k}T12:00:00Z</groundspeak:date><groundspeak:type>${xml(LOG_TYPES[(i + k) % 5])}</groundspeak:type><groundspeak:finder id="${k}">Finder ${(i * 31 + k) % 977}</groundspeak:finder><groundspeak:text encoded="False">Log ${k}</groundspeak:text></groundspeak:log>`)
      .join("");
    parts.push(
      `<wpt lat="${c.lat}" lon="${c.lon}"><time>20${10 + (i % 14)}-05-01T00:00:00Z</time><name>${c.gcCode}</name><desc>${xml(c.name)}</desc><sym>Geocache</sym><type>Geocache|${c.cacheType}</type>` +
        `<groundspeak:cache id="${i + 1}" available="${c.available ? "True" : "False"}" archived="${c.archived ? "True" : "False"}" xmlns:groundspeak="http://www.groundspeak.com/cache/1/0/1">` +
        `<groundspeak:name>${xml(c.name)}</groundspeak:name><groundspeak:placed_by>Owner ${i % 1543}</groundspeak:placed_by><groundspeak:owner id="${i % 1543}">Owner ${i % 1543}</groundspeak:owner>` +
        `<groundspeak:type>${c.cacheType}</groundspeak:type><groundspeak:container>${c.container}</groundspeak:container><groundspeak:difficulty>${c.difficulty}</groundspeak:difficulty><groundspeak:terrain>${c.terrain}</groundspeak:terrain>` +
        `<groundspeak:country>Germany</groundspeak:country><groundspeak:state>Region ${i % 16}</groundspeak:state><groundspeak:logs>${logs}</groundspeak:logs></groundspeak:cache></wpt>\n`,
    );
  }
  parts.push("</gpx>\n");
  writeFileSync(file, parts.join(""));
}

/** Count of generated caches: 20,000 keeps a whole run short; the variable asks for more (100000 for the documented figures). */
export const largeCount = (variable) => Number(process.env[variable] ?? 20000);

/** Makes collection `name` with `count` generated caches, and reloads the page until it lists them all. */
export async function importLargeCollection(s, name, count) {
  await ok(s, "create_database", { name });
  const gpx = join(s.dataHome, "large.gpx");
  writeLargeGpx(gpx, count);
  await s.cmd("POST", "/timeouts", { script: 600000 });
  await ok(s, "import_gpx_files", { paths: [gpx] });
  await reload(s);
  await s.waitFor(`return document.querySelector('#tab-caches .tab-count').textContent.replace(/\\D/g, '') === '${count}'`, 600000);
}
