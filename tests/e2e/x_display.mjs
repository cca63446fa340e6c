// Where the browser's tabs lie on the X display. The tabs are web views of their own, laid over the
// interface's view by the shell, so neither the interface's page nor a WebDriver screenshot sees them: the
// flows give a tab's page a solid colour and read the screen itself (x_client.mjs) to find it.
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { XDisplay } from "./x_client.mjs";

/** Real pointer and key events on the display, which GTK's own focus then routes (xdotool, from the set-up). */
export const xdotool = (...args) => promisify(execFile)("xdotool", args);

let display = null;
/** The run's one connection to the display (DISPLAY, as run.mjs starts it under Xvfb). */
export async function xDisplay() {
  display ??= await XDisplay.open();
  return display;
}

export const sameColour = ([r, g, b], [r2, g2, b2], tolerance = 6) =>
  Math.abs(r - r2) <= tolerance && Math.abs(g - g2) <= tolerance && Math.abs(b - b2) <= tolerance;

/**
 * The part of the screen's rectangle `area` ({x, y, width, height}) that shows `colour` ([r, g, b]), in screen
 * pixels as { top, left, bottom, right } (bottom and right exclusive): the rows and columns in which at least
 * `minRun` pixels have it, so a few stray pixels of the same colour (an icon, an edge) do not count; null when
 * no row has it.
 */
export async function colourBox(colour, area, { minRun = 40 } = {}) {
  const x = await xDisplay();
  const image = await x.image(area.x, area.y, area.width, area.height);
  const rowHits = new Uint32Array(image.height);
  const columnHits = new Uint32Array(image.width);
  for (let row = 0; row < image.height; row++) {
    for (let col = 0; col < image.width; col++) {
      if (sameColour(image.at(col, row), colour)) {
        rowHits[row]++;
        columnHits[col]++;
      }
    }
  }
  const rows = [...rowHits.keys()].filter((r) => rowHits[r] >= minRun);
  const columns = [...columnHits.keys()].filter((c) => columnHits[c] >= minRun);
  if (rows.length === 0 || columns.length === 0) return null;
  return { top: area.y + rows[0], left: area.x + columns[0], bottom: area.y + rows[rows.length - 1] + 1,
    right: area.x + columns[columns.length - 1] + 1 };
}

/** The colours of one column of the screen, from `top` for `height` pixels. */
export async function screenColumn(col, top, height) {
  const x = await xDisplay();
  const image = await x.image(col, top, 1, height);
  return Array.from({ length: height }, (_, row) => image.at(0, row));
}

/** Clicks, through the display as a user would, the middle of the part of `area` that shows `colour`. */
export async function clickColour(colour, area, what) {
  const end = Date.now() + 20000;
  for (;;) {
    const box = await colourBox(colour, area, { minRun: 10 });
    if (box) {
      await xdotool("mousemove", String(Math.floor((box.left + box.right) / 2)), String(Math.floor((box.top + box.bottom) / 2)), "click", "1");
      return;
    }
    if (Date.now() > end) throw new Error(`${what}: not on the screen`);
    await new Promise((r) => setTimeout(r, 100));
  }
}
