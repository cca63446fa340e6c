// The page reaches the back end only through the bridge of the interface's own views.
import { createServer } from "node:http";
import { join } from "node:path";
import assert, { withProgram } from "./assert.mjs";
import { writeLargeGpx } from "./large_collection.mjs";
import { ok } from "./page.mjs";

export const flows = {
  // A list of several MiB crosses in runs that the page joins; two of them in
  // flight at once, with a short answer between, must each arrive whole.
  "a long list reaches the page whole, also asked for twice at once": () =>
    withProgram(async (s) => {
      await ok(s, "create_database", { name: "Long" });
      const gpx = join(s.dataHome, "long.gpx");
      writeLargeGpx(gpx, 8000);
      await s.cmd("POST", "/timeouts", { script: 300000 });
      assert.equal((await s.invoke("import_gpx_files", { paths: [gpx] })).ok, true);
      const r = await s.run(
        `const done = arguments[0];
         const b = window.__SORVANE__;
         Promise.all([b.invoke("get_caches", {}), b.invoke("get_db_status", {}), b.invoke("get_caches", {})]).then(
           ([a, status, c]) => {
             const text = JSON.stringify(a);
             done({ count: a.length, bytes: text.length, same: text === JSON.stringify(c), codes: new Set(a.map((x) => x.gcCode)).size,
                    cacheCount: status.cacheCount, umlauts: a.filter((x) => x.name.includes("Br\u00fccke")).length, first: a[0].gcCode });
           },
           (e) => done({ error: String(e) }));`,
      );
      assert.equal(r.error, undefined, r.error);
      assert.ok(r.bytes > 2 * 4 * 1024 * 1024, `the list is only ${r.bytes} bytes, too short for several runs`);
      assert.deepEqual({ count: r.count, codes: r.codes, cacheCount: r.cacheCount, same: r.same, umlauts: r.umlauts },
        { count: 8000, codes: 8000, cacheCount: 8000, same: true, umlauts: 1600 });
    }),

  "the page mounts and answers settings": () =>
    withProgram(async (s) => {
      await s.waitFor("return document.getElementById('root').children.length > 0");
      const r = await s.invoke("get_app_settings");
      assert.equal(r.ok, true, r.error);
      assert.equal(r.value.language, "de");
      assert.equal(r.value.theme, "dark");
    }),

  "unknown commands and bad arguments answer their texts": () =>
    withProgram(async (s) => {
      const missing = await s.invoke("no_such_command");
      assert.deepEqual(missing, { ok: false, error: "Command no_such_command not found" });
      const bad = await s.invoke("set_cache_user_flag", { gcCode: "GC1", userFlag: 1 });
      assert.equal(bad.ok, false);
      assert.match(bad.error, /^invalid args `userFlag` for command `set_cache_user_flag`: invalid type: /);
      const version = await s.run("const done = arguments[0]; window.__SORVANE__.plugin('app|version').then(done, (e) => done('ERR ' + e));");
      assert.equal(version, "0.4.20-alpha");
      const setter = await s.run("const done = arguments[0]; window.__SORVANE__.plugin('window|set_title', {title: 'x'}).then(() => done('ok'), (e) => done(String(e)));");
      assert.match(setter, /not allowed/);
      const fileUrl = await s.run("const done = arguments[0]; window.__SORVANE__.plugin('opener|open_url', {url: 'file:///etc/passwd'}).then(() => done('ok'), (e) => done(String(e)));");
      assert.match(fileUrl, /Not allowed/);
    }),

  "a page that is not the interface cannot invoke anything": async () => {
    const server = createServer((req, res) => {
      res.writeHead(200, { "content-type": "text/html" });
      res.end("<!doctype html><title>foreign</title><p>foreign page</p>");
    });
    await new Promise((r) => server.listen(0, "127.0.0.1", r));
    const url = `http://127.0.0.1:${server.address().port}/`;
    try {
      await withProgram(async (s) => {
        await s.cmd("POST", "/url", { url });
        await s.waitFor("return document.title === 'foreign'");
        assert.equal(await s.exec("return typeof window.__SORVANE__"), "undefined");
        // Without the key a message is dropped unanswered; with a guessed key too.
        const outcome = await s.run(`const done = arguments[0];
          const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.sorvane;
          if (!h) { done('no handler'); return; }
          h.postMessage({ key: 'x'.repeat(20), cmd: 'get_app_settings', args: {} }).then(() => done('answered'), (e) => done('rejected ' + e));
          setTimeout(() => done('no answer'), 1500);`);
        assert.ok(outcome === "no answer" || outcome === "no handler", outcome);
      });
    } finally {
      server.close();
    }
  },
};
