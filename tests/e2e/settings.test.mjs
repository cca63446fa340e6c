// Settings chosen in the dialog are saved at once and are in force again after a restart.
import { rmSync } from "node:fs";
import assert, { withProgram } from "./assert.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const rootAttr = (name) => `return document.documentElement.getAttribute(${JSON.stringify(name)})`;
const isActive = (id) => `return document.getElementById(${JSON.stringify(id)}).className.includes('active')`;

export const flows = {
  "language and theme chosen in the settings dialog survive a restart": async () => {
    let home;
    await withProgram(
      async (s) => {
        home = s.dataHome;
        await s.click("#open-settings");
        await s.find("#settings-dialog");
        assert.equal(await s.exec(rootAttr("data-theme")), "dark");
        await sleep(300); // let the dialog paint before the picture
        await s.screenshot("settings-dark.png");

        await s.click("#settings-language-en");
        await s.waitFor(`${rootAttr("lang")} === 'en'`);
        await s.click("#settings-theme-light");
        await s.waitFor(`${rootAttr("data-theme")} === 'light'`);
        assert.equal(await s.text("#settings-modal-title"), "Settings");
        await sleep(300);
        await s.screenshot("settings-light.png");

        const stored = await s.invoke("get_app_settings");
        assert.equal(stored.ok, true, stored.error);
        assert.equal(stored.value.language, "en");
        assert.equal(stored.value.theme, "light");
      },
      { keepData: true },
    );
    try {
      await withProgram(
        async (s) => {
          await s.waitFor(`${rootAttr("lang")} === 'en' && ${rootAttr("data-theme").replace("return ", "")} === 'light'`);
          await s.click("#open-settings");
          await s.find("#settings-dialog");
          assert.equal(await s.text("#settings-modal-title"), "Settings");
          assert.equal(await s.exec(isActive("settings-language-en")), true);
          assert.equal(await s.exec(isActive("settings-theme-light")), true);
          assert.equal(await s.exec("return document.getElementById('tab-databases').textContent"), "Databases");
        },
        { dataHome: home },
      );
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  },
};
