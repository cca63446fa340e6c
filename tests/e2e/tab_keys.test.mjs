// Where the keyboard goes: a click on the interface gives it to the interface
// (its own shortcuts), a click into the shown tab gives it to the page. Real X events (xdotool), so that GTK's own focus decides,
// not the driver's events, which go straight to one page.
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import assert from "./assert.mjs";
import { origins } from "./fakes/sites.mjs";
import { invokeOk, until, withSites } from "./fakes/with_sites.mjs";

const run = promisify(execFile);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const xdo = (...args) => run("xdotool", args);
const topOffset = 115;

export const flows = {
  "a click into the shown tab gives the page the keys, a click on the interface gives them back": async () => {
    await withSites(async (s, sites) => {
      await invokeOk(s, "gc_browser_sync", { visible: true, topOffset });
      await invokeOk(s, "gc_browser_new_tab", { url: `${origins.geocaching}/keys` });
      await until("the keys page", () => sites.requests.some((r) => r.path === "/keys"));
      await sleep(1000);
      await s.exec(`window.__keys = []; window.addEventListener("keydown", (e) => window.__keys.push(e.key), true);`);
      const { stdout } = await xdo("search", "--onlyvisible", "--name", ".");
      const win = stdout.trim().split("\n").pop();
      const pageKeys = () => (sites.records.key ?? []).map((k) => k.key).join("");
      const interfaceKeys = async () => (await s.exec("return window.__keys")).join("");
      const typeAt = async (y, text) => {
        await xdo("mousemove", "--window", win, "400", String(y), "click", "1");
        await sleep(300);
        await xdo("type", "--delay", "40", text);
      };

      await typeAt(topOffset / 2, "xy");
      await until("the interface's keys", async () => (await interfaceKeys()) === "xy", 5000);
      await typeAt(topOffset + 300, "ab");
      await until("the page's keys", () => pageKeys() === "ab", 5000);
      await typeAt(topOffset / 2, "z");
      await until("the interface's keys again", async () => (await interfaceKeys()) === "xyz", 5000);
      await typeAt(topOffset + 300, "c");
      await until("the page's keys again", () => pageKeys() === "abc", 5000);
      await sleep(500);
      assert.equal(await interfaceKeys(), "xyz", "the interface heard none of the page's keys");
      assert.equal(pageKeys(), "abc", "the page heard none of the interface's keys");
    });
  },
};
