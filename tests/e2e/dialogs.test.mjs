// The help and About dialogs, and the top bar, tabs and dialogs at the widths
// where their layout changes, in the real program.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import assert, { withProgram } from "./assert.mjs";
import { projectRoot } from "./webdriver.mjs";

const paint = () => new Promise((r) => setTimeout(r, 300));
const ESCAPE = "\uE00C";
const TAB = "\uE004";
const SHIFT = "\uE008";
const shownTopic = "return (document.querySelector('.help-content') || {}).dataset?.topic ?? null";
const navTopics = "return [...document.querySelectorAll('.help-nav-item')].map((e) => e.dataset.topic)";

// The newest release of the changelog file the interface is built with: its version and its items as shown
// (markup of code, bold and italic drawn, not written).
function newestChangelogRelease(lang) {
  const lines = readFileSync(join(projectRoot, `frontend/src/about/changelog.${lang}.md`), "utf8").split("\n");
  const start = lines.findIndex((l) => l.startsWith("## "));
  const end = lines.findIndex((l, i) => i > start && l.startsWith("## "));
  const items = lines
    .slice(start, end === -1 ? undefined : end)
    .filter((l) => /^\s*[-*]\s+/.test(l))
    .map((l) => l.replace(/^\s*[-*]\s+/, "").replace(/`([^`]+)`|\*\*([^*]+)\*\*|\*([^*]+)\*/g, (_m, a, b, c) => a ?? b ?? c).trim());
  return { version: /\[?([^\]\s]+)\]?/.exec(lines[start].slice(3))[1], items };
}

// Escape as a real key press, to whatever has the focus.
async function pressEscape(s, css) {
  await s.find(css);
  await s.cmd("POST", "/actions", {
    actions: [{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value: ESCAPE }, { type: "keyUp", value: ESCAPE }] }],
  });
}

// Tab (or Shift+Tab) as a real key press.
async function pressTab(s, shift = false) {
  const keys = shift
    ? [{ type: "keyDown", value: SHIFT }, { type: "keyDown", value: TAB }, { type: "keyUp", value: TAB }, { type: "keyUp", value: SHIFT }]
    : [{ type: "keyDown", value: TAB }, { type: "keyUp", value: TAB }];
  await s.cmd("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: keys }] });
}

// Where the focus is: inside the open dialog, and whether it is the dialog's last control.
const focusPlace = `const card = document.querySelector('[aria-modal="true"]'); const a = document.activeElement;
  const tabbable = [...card.querySelectorAll('a[href], button, input, select, textarea, [tabindex]')].filter((e) => !e.disabled && e.tabIndex >= 0);
  return { inside: card.contains(a), tabBar: !!a.closest('.top-bar'), id: a.id, first: a === tabbable[0], last: a === tabbable[tabbable.length - 1], count: tabbable.length };`;

async function setWidth(s, width) {
  await s.cmd("POST", "/window/rect", { width, height: 760 });
  await s.waitFor(`return window.innerWidth === ${width}`);
  await paint();
}

async function switchLanguage(s, lang) {
  await s.click("#open-settings");
  await s.click(`#settings-language-${lang}`);
  await s.waitFor(`return document.documentElement.lang === '${lang}'`);
  await pressEscape(s, "#settings-dialog");
  await s.waitFor("return !document.getElementById('settings-dialog')");
}

async function setTheme(s, theme) {
  await s.click("#open-settings");
  await s.click(`#settings-theme-${theme}`);
  await s.waitFor(`return document.documentElement.dataset.theme === '${theme}'`);
  await pressEscape(s, "#settings-dialog");
}

export const flows = {
  "a dialog takes the focus, keeps Tab inside it past its last control and hands the focus back on closing": () =>
    withProgram(async (s) => {
      for (const [opener, dialog] of [["#open-settings", "#settings-dialog"], ["#open-help", "#help-dialog"], ["#open-about", "#about-dialog"]]) {
        await s.click(opener);
        await s.find(dialog);
        await s.waitFor(`const a = document.activeElement; return !!a && a !== document.body && document.querySelector(${JSON.stringify(dialog)}).contains(a)`);
        const { count } = await s.exec(focusPlace);
        let sawLast = false;
        for (let i = 0; i < count + 2; i++) {
          const before = await s.exec(focusPlace);
          await pressTab(s);
          const after = await s.exec(focusPlace);
          assert.ok(after.inside && !after.tabBar, `${dialog}: Tab ${i + 1} left the dialog (to #${after.id})`);
          if (before.last) {
            sawLast = true;
            assert.ok(after.first, `${dialog}: Tab from the last control goes to the first`);
          }
        }
        assert.ok(sawLast, `${dialog}: Tab reached the last control`);
        await pressTab(s, true);
        assert.ok((await s.exec(focusPlace)).inside, `${dialog}: Shift+Tab stays inside`);
        await pressEscape(s, dialog);
        await s.waitFor(`return !document.querySelector(${JSON.stringify(dialog)})`);
        assert.equal(await s.exec("return document.activeElement.id"), opener.slice(1), `${dialog}: the focus goes back to its button`);
      }
    }),

  "help: search, the kept topic and search, Escape and a change of language": () =>
    withProgram(async (s) => {
      await s.click("#open-help");
      await s.find("#help-dialog");
      assert.equal(await s.exec(shownTopic), "getting-started");
      await s.type("#help-search-input", " MAP ");
      await s.waitFor(`${navTopics.replace("return ", "return ")}.includes('map')`);
      await s.click("#help-search-clear");

      await s.click('.help-nav-item[data-topic="stats"]');
      assert.equal(await s.exec("return document.querySelector('.help-content-title').textContent"), "Fundstatistiken");
      await s.type("#help-search-input", "feldnotizen");
      await s.waitFor(`${shownTopic} === 'import'`);
      assert.deepEqual(await s.exec(navTopics), ["import"]);
      await s.click("#help-search-clear");
      await s.waitFor(`${shownTopic} === 'stats'`);

      await s.type("#help-search-input", "statisti");
      await pressEscape(s, "#help-search-input");
      await s.waitFor("return !document.getElementById('help-dialog')");
      await s.click("#open-help");
      await s.find("#help-dialog");
      assert.equal(await s.exec(shownTopic), "stats");
      assert.equal(await s.exec("return document.getElementById('help-search-input').value"), "statisti");
      await paint();
      await s.screenshot("help-dark-de.png");
      await pressEscape(s, "#help-search-input");

      await switchLanguage(s, "en");
      await s.click("#open-help");
      await s.find("#help-dialog");
      assert.equal(await s.exec("return document.querySelector('.help-content-title').textContent"), "Found Statistics");
      await s.click("#help-search-clear");
      await pressEscape(s, "#help-dialog");
      await setTheme(s, "light");
      await s.click("#open-help");
      await s.find("#help-dialog");
      await paint();
      await s.screenshot("help-light-en.png");

      await setWidth(s, 700);
      assert.deepEqual(
        await s.exec(`const l = getComputedStyle(document.querySelector('.help-layout')).flexDirection;
          const side = getComputedStyle(document.querySelector('.help-sidebar'));
          const box = getComputedStyle(document.querySelector('.help-search-box')).width;
          return [l, side.flexWrap, side.maxHeight, box]`),
        ["column", "wrap", "130px", "150px"],
      );
      await s.screenshot("help-700.png");
    }),

  "About: the shell's version, the back end's answer to a check, changelog and licences, Escape by page": () =>
    withProgram(async (s) => {
      const shellVersion = await s.run("const done = arguments[0]; window.__SORVANE__.plugin('app|version').then(done, (e) => done(String(e)));");
      await s.click("#open-about");
      await s.waitFor(`return document.getElementById('about-version').textContent === ${JSON.stringify(shellVersion)}`);
      const answer = await s.invoke("check_for_updates");
      assert.equal(answer.ok, false, "no update server is configured in this build");
      await s.click("#about-check");
      await s.waitFor(`return (document.getElementById('about-update-status') || {}).textContent === ${JSON.stringify(answer.error)}`);
      assert.equal(await s.exec("return document.getElementById('about-update-status').getAttribute('role')"), "alert");
      await s.waitFor("const i = document.querySelector('.about-icon'); return i.complete && i.naturalWidth > 0");
      await paint();
      await s.screenshot("about-main-dark.png");

      await s.click("#about-changelog");
      const newest = newestChangelogRelease("de");
      assert.equal(newest.version, shellVersion, "the changelog's newest release is this build");
      assert.equal(await s.text(".changelog-version-badge"), `v${newest.version}`);
      const shown = await s.exec("return [...document.querySelector('.changelog-release').querySelectorAll('.changelog-item')].map((li) => li.textContent)");
      assert.deepEqual(shown, newest.items);
      await paint();
      await s.screenshot("about-changelog-dark.png");
      await pressEscape(s, "#about-dialog");
      await s.waitFor("return document.getElementById('about-dialog').dataset.page === 'main'");

      await s.click("#about-licenses");
      assert.ok((await s.exec("return document.querySelectorAll('.license-item').length")) >= 20);
      assert.equal(await s.exec("return getComputedStyle(document.getElementById('about-dialog')).width"), "600px");
      await paint();
      await s.screenshot("about-licenses-dark.png");
      await pressEscape(s, "#about-dialog");
      await s.waitFor("return document.getElementById('about-dialog').dataset.page === 'main'");
      await pressEscape(s, "#about-dialog");
      await s.waitFor("return !document.getElementById('about-dialog')");

      await setTheme(s, "light");
      for (const page of ["main", "changelog", "licenses"]) {
        await s.click("#open-about");
        if (page !== "main") await s.click(`#about-${page}`);
        await paint();
        await s.screenshot(`about-${page}-light.png`);
        await s.click(page === "main" ? "#about-ok" : "#about-page-close");
      }
    }),

  "every top-bar button stays inside the window from 800 px; databases tab and settings change at 780 and 1080 px": () =>
    withProgram(async (s) => {
      const longName = "Sehr lange Sammlung ".repeat(10).trim();
      await s.click("#db-switcher-btn");
      await s.click("#db-menu-new");
      await s.type("#new-db-name-input", longName);
      await s.click("#new-db-submit");
      await s.waitFor("return !document.getElementById('new-db-dialog')");
      const outside = `return [...document.querySelectorAll('.top-bar button')].filter((b) => {
          const r = b.getBoundingClientRect();
          return r.left < 0 || r.right > window.innerWidth || r.width === 0 || r.height > 32;
        }).map((b) => b.id || b.className)`;
      for (const lang of ["de", "en"]) {
        if (lang === "en") await switchLanguage(s, "en");
        for (const width of [800, 1100]) {
          await setWidth(s, width);
          assert.deepEqual(await s.exec(outside), [], `${lang} at ${width} px`);
          const name = await s.exec(`const n = document.querySelector('.db-switcher-name');
            return [n.title, n.scrollWidth > n.clientWidth, getComputedStyle(n).textOverflow]`);
          assert.deepEqual(name, [longName, true, "ellipsis"]);
          await s.screenshot(`topbar-${lang}-${width}.png`);
        }
      }

      await s.click("#tab-databases");
      const kpiColumns = "return getComputedStyle(document.querySelector('.db-kpi-grid')).gridTemplateColumns.split(' ').length";
      const labelShown = "return getComputedStyle(document.querySelector('.db-action-label')).display !== 'none'";
      for (const [width, columns, labels] of [[1080, 5, true], [1079, 5, false], [780, 5, false], [779, 3, false]]) {
        await setWidth(s, width);
        assert.equal(await s.exec(kpiColumns), columns, `key figures at ${width} px`);
        assert.equal(await s.exec(labelShown), labels, `action labels at ${width} px`);
      }
      await s.screenshot("databases-779.png");
      await s.click("#open-settings");
      const settingsColumns = "return getComputedStyle(document.querySelector('.settings-columns')).gridTemplateColumns.split(' ').length";
      for (const [width, columns] of [[780, 2], [779, 1]]) {
        await setWidth(s, width);
        assert.equal(await s.exec(settingsColumns), columns, `settings at ${width} px`);
      }
    }),
};
