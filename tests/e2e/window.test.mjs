// The main window comes back where the user left it.
import { existsSync, readFileSync, rmSync } from "node:fs";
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
        // The geometry is saved 400 ms after the last change; a loaded machine
        // can take much longer to get there, so wait for the file to say it.
        const file = join(home, "com.sorvane.app", "config.json");
        const saved = () => existsSync(file) && JSON.parse(readFileSync(file, "utf8")).window_state?.width === 900;
        for (let i = 0; i < 100 && !saved(); i++) await sleep(100);
        const config = JSON.parse(readFileSync(file, "utf8"));
        assert.equal(config.window_state.width, 900);
        assert.equal(config.window_state.height, 640);
        assert.equal(config.window_state.x, 70);
        assert.equal(config.window_state.y, 90);
      },
      { keepData: true },
    );
    await withProgram(
      async (s) => {
        let rect = await s.cmd("GET", "/window/rect");
        for (let i = 0; i < 50 && rect.width !== 900; i++) {
          await sleep(100);
          rect = await s.cmd("GET", "/window/rect");
        }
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
