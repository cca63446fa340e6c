// Speed of the browser's downloads: a 75 MB GPX and a ZIP of ten such files
// fetched from the fake site through a tab, against curl fetching the same
// file through the same proxy and unzip unpacking the same archive to the
// same disk. Paired rounds (program, tool, program, tool); medians printed.
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { withProgram } from "./assert.mjs";
import { origins, startFakeSites } from "./fakes/sites.mjs";
import { deflatedEntry, zipOf } from "./fakes/zip_writer.mjs";

// Never a synchronous child: the fake site runs in this process and must keep answering.
const run = promisify(execFile);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];

function bigGpx(bytes) {
  const parts = ['<?xml version="1.0" encoding="UTF-8"?><gpx version="1.0" creator="bench" xmlns="http://www.topografix.com/GPX/1/0">'];
  let size = parts[0].length;
  for (let i = 0; size < bytes; i++) {
    const w = `<wpt lat="50.${i % 1000}" lon="8.${i % 997}"><name>GC${(100000 + i).toString(36).toUpperCase()}</name>` +
      `<desc>Bench cache ${i} with some text to make it a realistic size</desc><type>Geocache|Traditional Cache</type></wpt>\n`;
    parts.push(w);
    size += w.length;
  }
  parts.push("</gpx>");
  return parts.join("");
}

const seconds = (ms) => (ms / 1000).toFixed(2);

export const flows = {
  "speed of a 75 MB GPX and a ZIP of ten through a tab, against curl and unzip": async () => {
    const dir = mkdtempSync(join(process.cwd(), "build", "dl-bench-"));
    const sites = await startFakeSites();
    try {
      const gpx = bigGpx(75 * 1024 * 1024);
      writeFileSync(join(dir, "big.gpx"), gpx);
      const one = deflatedEntry("x.gpx", gpx);
      const zip = zipOf(Array.from({ length: 10 }, (_, i) => ({ ...one, name: `part${i}.gpx` })));
      writeFileSync(join(dir, "ten.zip"), zip);
      sites.serveFile("big.gpx", join(dir, "big.gpx"));
      sites.serveFile("ten.zip", join(dir, "ten.zip"));
      const figures = { gpxProgram: [], gpxCurl: [], zipDownload: [], zipCurl: [], zipShare: [], unzip: [] };
      await withProgram(async (s) => {
        await s.exec(`window.__t = [];
          for (const name of ["gc-browser-progress", "gc-browser-gpx-downloaded", "gc-browser-zip-no-gpx", "gc-browser-download-failed"])
            window.__SORVANE__.listen(name, (e) => window.__t.push({ name, stage: e.payload.stage, at: performance.now(), payload: e.payload }));`);
        await s.invoke("gc_browser_sync", { visible: true, topOffset: 115 });
        const through = async (file) => {
          await s.exec("window.__t.length = 0");
          await s.invoke("gc_browser_new_tab", { url: `${origins.geocaching}/big/${file}` });
          for (let i = 0; i < 2400; i++) {
            const done = await s.exec(`return window.__t.find((e) => e.name !== "gc-browser-progress") ?? null`);
            if (done) break;
            await sleep(50);
          }
          const t = await s.exec("return window.__t");
          const at = (test) => t.find(test)?.at;
          const start = at((e) => e.stage === "downloading");
          const end = at((e) => e.name === "gc-browser-gpx-downloaded");
          const extracting = at((e) => e.stage === "extracting");
          const announced = t.find((e) => e.name === "gc-browser-gpx-downloaded");
          if (!announced) throw new Error(`no announcement: ${JSON.stringify(t.map((e) => e.name + ":" + (e.stage ?? "")))}`);
          await s.invoke("cleanup_browser_download", { path: announced.payload.cleanupPath });
          return { download: (extracting ?? end) - start, share: extracting ? end - extracting : 0 };
        };
        const curl = async (file) => {
          const out = join(dir, "curl.out");
          const t0 = performance.now();
          await run("curl", ["-s", "-o", out, "-x", sites.proxy, `${origins.geocaching}/big/${file}`]);
          const ms = performance.now() - t0;
          rmSync(out);
          return ms;
        };
        const unzip = async () => {
          const out = join(dir, "unzipped");
          const t0 = performance.now();
          await run("unzip", ["-q", "-o", join(dir, "ten.zip"), "-d", out]);
          const ms = performance.now() - t0;
          rmSync(out, { recursive: true });
          return ms;
        };
        for (let round = 0; round < 2; round++) {
          figures.gpxProgram.push((await through("big.gpx")).download);
          figures.gpxCurl.push(await curl("big.gpx"));
          const z = await through("ten.zip");
          figures.zipDownload.push(z.download);
          figures.zipShare.push(z.share);
          figures.zipCurl.push(await curl("ten.zip"));
          figures.unzip.push(await unzip());
        }
      }, { env: sites.env() });
      const m = Object.fromEntries(Object.entries(figures).map(([k, v]) => [k, median(v)]));
      console.log(`      figures (ms, all rounds): ${JSON.stringify(figures)}`);
      console.log(`      75 MB GPX: tab ${seconds(m.gpxProgram)} s vs curl ${seconds(m.gpxCurl)} s (${(m.gpxProgram / m.gpxCurl).toFixed(2)}x)`);
      console.log(`      ZIP of ten (${(zip.length / 1048576).toFixed(1)} MB): tab ${seconds(m.zipDownload)} s vs curl ${seconds(m.zipCurl)} s (${(m.zipDownload / m.zipCurl).toFixed(2)}x); ` +
        `unpack and announce ${seconds(m.zipShare)} s vs unzip ${seconds(m.unzip)} s (${(m.zipShare / m.unzip).toFixed(2)}x)`);
    } finally {
      await sites.close();
      rmSync(dir, { recursive: true, force: true });
    }
  },
};
