// The page reaches the back end only through the bridge of the interface's own views.
import { createServer } from "node:http";
import assert, { withProgram } from "./assert.mjs";

export const flows = {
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
