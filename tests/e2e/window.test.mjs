// The main window comes back where the user left it.
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import assert, { withProgram } from "./assert.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export const flows = {
  "a moved and resized window comes back in place after a restart": async () => {
    let home;
    await withProgram(
      async (s) => {
        home = s.dataHome;
        await s.cmd("POST", "/window/rect", { x: 70, y: 90, width: 900, height: 640 });
        await sleep(1200); // past the 400 ms debounce
        const config = JSON.parse(readFileSync(join(home, "com.sorvane.app", "config.json"), "utf8"));
        assert.equal(config.window_state.width, 900);
        assert.equal(config.window_state.height, 640);
        assert.equal(config.window_state.x, 70);
        assert.equal(config.window_state.y, 90);
      },
      { keepData: true },
    );
    await withProgram(
      async (s) => {
        await sleep(300);
        const rect = await s.cmd("GET", "/window/rect");
        assert.equal(rect.width, 900);
        assert.equal(rect.height, 640);
        assert.equal(rect.x, 70);
        assert.equal(rect.y, 90);
      },
      { dataHome: home },
    );
    rmSync(home, { recursive: true, force: true });
  },
};
