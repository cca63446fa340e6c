// The statistics tab on a small collection of found caches with the user's
// own logs, hostile names among them, and the statistics page it saves.
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import assert, { withProgram } from "./assert.mjs";
import { ok, reload, sleep } from "./page.mjs";

const HOSTILE = "&lt;img src=x onerror=alert(1)&gt;";

function cache(code, { name, lat, lon, country, state, date, type = "Traditional Cache", owner = "Owner", text }) {
  return `<wpt lat="${lat}" lon="${lon}">
  <time>2015-03-04T00:00:00</time><name>${code}</name><desc>${name}</desc><sym>Geocache Found</sym><type>Geocache|${type}</type>
  <groundspeak:cache id="${code.length}" available="True" archived="False">
    <groundspeak:name>${name}</groundspeak:name><groundspeak:placed_by>${owner}</groundspeak:placed_by><groundspeak:owner>${owner}</groundspeak:owner>
    <groundspeak:type>${type}</groundspeak:type><groundspeak:container>Small</groundspeak:container>
    <groundspeak:difficulty>2</groundspeak:difficulty><groundspeak:terrain>1.5</groundspeak:terrain>
    <groundspeak:country>${country}</groundspeak:country><groundspeak:state>${state}</groundspeak:state>
    <groundspeak:logs><groundspeak:log id="${1000 + code.length + lat}">
      <groundspeak:date>${date}T12:00:00Z</groundspeak:date><groundspeak:type>Found it</groundspeak:type>
      <groundspeak:finder id="7">Ann</groundspeak:finder><groundspeak:text encoded="False">${text}</groundspeak:text>
    </groundspeak:log></groundspeak:logs>
  </groundspeak:cache>
</wpt>`;
}

function gpx() {
  const caches = [
    cache("GC1AAA", { name: `Brücke ${HOSTILE}`, lat: 50.1, lon: 8.6, country: "Germany", state: `Hessen ${HOSTILE}`, date: "2024-05-01", owner: `Bob &amp; &quot;Co&quot;`, text: `Danke für den Cache ${HOSTILE} TFTC` }),
    cache("GC2BBB", { name: "Turm", lat: 50.2, lon: 8.7, country: "Germany", state: "Hessen", date: "2024-05-02", text: "Schöner Ort, danke" }),
    cache("GC3CCC", { name: "Wald &lt;b&gt;", lat: 49.9, lon: 8.5, country: "Germany", state: "Hessen", date: "2024-05-03", text: "Danke" }),
  ];
  return `<?xml version="1.0" encoding="utf-8"?>
<gpx xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" version="1.0" creator="test" xmlns="http://www.topografix.com/GPX/1/0" xmlns:groundspeak="http://www.groundspeak.com/cache/1/0/1">
<name>Funde</name>
${caches.join("\n")}
</gpx>
`;
}

export const flows = {
  "the statistics tab of own finds shows the figures, the map and the own logs, and saves an escaped page": () =>
    withProgram(async (s) => {
      const file = join(s.dataHome, "funde.gpx");
      writeFileSync(file, gpx());
      await ok(s, "create_database", { name: "Funde" });
      await ok(s, "import_gpx_files", { paths: [file] });
      await ok(s, "save_app_settings", { settings: { ...(await ok(s, "get_app_settings")), homeLat: 50, homeLon: 8.4 } });
      await reload(s);
      await s.find(".toolbar-tools-btn");
      await s.click(".toolbar-tools-btn");
      await s.find("#toolbar-tools-dropdown");
      await s.exec(`[...document.querySelectorAll('#toolbar-tools-dropdown .dropdown-item')].find((b) => b.textContent.includes('Fundstatistiken')).click()`);
      await s.find("#stats-tab [data-testid=stats-kpis]");
      await s.find("#stats-tab [data-testid=stats-distance]");
      const kpis = await s.text("#stats-tab [data-testid=stats-kpis]");
      assert.match(kpis, /FUNDE\s*3|Funde\s*3/i);
      assert.match(kpis, /01\.05\.2024 – 03\.05\.2024/);
      assert.equal(await s.exec("return document.querySelector('[data-testid=stats-country-map] svg').dataset.view"), "europe");
      assert.equal(await s.exec("return document.querySelectorAll('[data-testid=stats-country-map] path.is-found').length"), 1);
      await s.waitFor("return /3 Fund-Logs \\(Ann\\)/.test(document.querySelector('[data-testid=stats-own-logs]').textContent)");
      assert.equal(await s.exec("return document.querySelectorAll('#stats-tab img').length"), 0);
      await s.exec("document.querySelector('#stats-tab').scrollTop = 0");
      await sleep(300);
      await s.screenshot("stats-tab.png");
      for (const card of ["stats-country-map", "stats-years", "stats-jasmer", "stats-compass", "stats-owners"]) {
        await s.exec(`document.querySelector('[data-testid=${card}]')?.scrollIntoView()`);
        await sleep(200);
        await s.screenshot(`stats-${card}.png`);
      }

      const target = join(s.dataHome, "seite");
      s.setDialogAnswers([target]);
      await s.click("#stats-open-export");
      await s.find("#stats-export-dialog");
      await s.screenshot("stats-export-dialog.png");
      await s.click("#stats-export-html");
      await s.waitFor("return !document.querySelector('#stats-export-dialog')");
      const written = `${target}.html`;
      for (let i = 0; i < 50 && !existsSync(written); i++) await sleep(100);
      const page = readFileSync(written, "utf8");
      assert.match(page, /^<!DOCTYPE html>\n<html lang="de">/);
      assert.ok(page.includes("Brücke &lt;img src=x onerror=alert(1)&gt;"), "the hostile name is escaped");
      assert.ok(page.includes("Bob &amp; &quot;Co&quot;"), "the owner is escaped");
      assert.ok(!page.includes("<img"), "no element from the data");
      assert.ok(!/onerror=(?!alert\(1\)&gt;)/.test(page));
      assert.ok(page.includes('href="https://coord.info/GC1AAA"'));
      assert.equal((page.match(/<svg/g) ?? []).length, 3, "both maps and the compass rose");
      assert.match(page, /Entfernungs-Statistik \(ab Home\)/);
    }),
};
