// The update check at start against a fake update feed on 127.0.0.1: the update
// dialog shows both versions, offers no installation on Linux, and its
// "Zur Homepage" reaches the system's URL opener (a recording handler here).
import { createServer } from "node:http";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import assert, { withProgram } from "./assert.mjs";
import { recordingOpener } from "./system_opener.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function startFeed() {
  const requests = [];
  const server = createServer((req, res) => {
    requests.push({ method: req.method, url: req.url, userAgent: req.headers["user-agent"] });
    if (req.url === "/SRVN/version.txt") {
      res.writeHead(200, { "content-type": "text/plain" });
      res.end("99.0.0\n");
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({ server, requests, port: server.address().port })));
}

export const flows = {
  "a newer version opens the update dialog at start and the homepage button opens its address": async () => {
    const feed = await startFeed();
    const base = `http://127.0.0.1:${feed.port}`;
    const { mkdtempSync } = await import("node:fs");
    const { tmpdir } = await import("node:os");
    const home = mkdtempSync(join(tmpdir(), "sorvane-e2e-"));
    const opener = recordingOpener(home);
    try {
      await withProgram(
        async (s) => {
          await s.find("#update-modal-title");
          assert.equal(await s.text("#update-modal-title"), "Neue Version verfügbar");
          const rows = await s.exec("return [...document.querySelectorAll('.update-modal .about-info-value')].map((e) => e.textContent)");
          assert.equal(rows[1], "99.0.0");
          const version = await s.exec("return document.querySelector('.update-modal .about-info-value').textContent");
          assert.ok(/^\d+\.\d+\.\d+-alpha$/.test(version), version);
          const labels = await s.exec("return [...document.querySelectorAll('.update-modal button')].map((b) => b.textContent)");
          assert.ok(!labels.includes("Update jetzt installieren"), labels.join("|"));
          await s.exec("[...document.querySelectorAll('.update-modal button')].find((b) => b.textContent.includes('Zur Homepage')).click()");
          for (let i = 0; i < 100 && !existsSync(opener.record); i++) await sleep(100);
          assert.equal(readFileSync(opener.record, "utf8").trim(), `${base}/SRVN/SRVN_Setup.exe`);
          assert.equal(await s.exec("return document.querySelector('.update-modal [role=alert]') === null"), true);
        },
        { dataHome: home, env: { SORVANE_UPDATE_BASE_URL: base, XDG_CONFIG_HOME: opener.config } },
      );
      assert.equal(feed.requests.length, 1, JSON.stringify(feed.requests));
      assert.equal(feed.requests[0].method, "GET");
      assert.equal(feed.requests[0].url, "/SRVN/version.txt");
      assert.ok(/^Sorvane\/\d+\.\d+\.\d+-alpha$/.test(feed.requests[0].userAgent), feed.requests[0].userAgent);
    } finally {
      feed.server.close();
      const { rmSync } = await import("node:fs");
      rmSync(home, { recursive: true, force: true });
    }
  },
};
