// Steps the flows share: a command that must succeed, and a reload of the page.
import assert from "./assert.mjs";

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Invokes a command through the page and answers its value; a failure fails the flow. */
export async function ok(s, cmd, args) {
  const r = await s.invoke(cmd, args);
  assert.equal(r.ok, true, `${cmd}: ${r.error}`);
  return r.value;
}

export async function reload(s) {
  await s.exec("location.reload()");
  await sleep(300);
  await s.waitFor("return !!window.__SORVANE__ && document.readyState === 'complete'", 20000);
}

export const waitText = (s, id, expected) =>
  s.waitFor(`return (document.getElementById(${JSON.stringify(id)}) || {}).textContent === ${JSON.stringify(expected)}`);
export const waitToast = (s, part, timeoutMs) =>
  s.waitFor(`const t = document.querySelector('.toast'); return !!t && t.textContent.includes(${JSON.stringify(part)})`, timeoutMs);

/** A new collection made through the top bar's database menu; it becomes the open one. */
export async function createFromTopBar(s, name) {
  await s.click("#db-switcher-btn");
  await s.click("#db-menu-new");
  await s.type("#new-db-name-input", name);
  await s.click("#new-db-submit");
  await waitText(s, "db-switcher-btn", name);
  await s.waitFor("return !document.getElementById('new-db-dialog')");
}

/** Resizes the window to `width` CSS pixels and waits until the page has laid itself out anew. */
export async function setWindowWidth(s, width, height = 760) {
  await s.cmd("POST", "/window/rect", { width, height });
  await s.waitFor(`return window.innerWidth === ${width}`);
  await sleep(300);
}

/** Clicks the entry of a toolbar menu ("actions" or "tools") whose label starts with the text. */
export async function menuEntry(s, menu, label) {
  await s.click(`.toolbar-${menu}-btn`);
  await s.find(`#toolbar-${menu}-dropdown`);
  const clicked = await s.exec(
    `const b = [...document.querySelectorAll('#toolbar-${menu}-dropdown .dropdown-item')].find((e) => e.textContent.startsWith(arguments[0]));
     if (!b || b.disabled) return false;
     b.click();
     return true;`,
    label,
  );
  assert.ok(clicked, `menu entry ${label}`);
}

/** Opens the pocket-query dialog from the actions menu once it has loaded, and types the name filter. */
export async function openPqDialog(s, nameInclude) {
  await menuEntry(s, "actions", "Pocket Queries laden / Housekeeping");
  await s.waitFor("const b = document.querySelector('[data-testid=pq-start]'); return !!b && !b.disabled");
  await s.type("[data-testid=pq-include]", nameInclude);
}
