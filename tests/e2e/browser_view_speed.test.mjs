// Figures for docs/PERFORMANCE.md: how long after a click the native tab is where the interface wants it,
// read off the X display a thousand times a second at the chrome's bottom edge: a click on a tab of the
// panel until the screen shows that tab's page, a click on the settings dialog's close button until the tab
// is back below the chrome, and a click that opens the dialog until no tab shows any more, with the frames
// in which the dialog's backdrop was already painted while a tab still showed and those in which the other,
// inactive tab showed through. Median and worst of 20 each,
// and for each the share until the interface's next frame after the click; for the close also the time from
// the interface's own picture of it on the screen (the chrome's row no longer dimmed) to the tab.
import assert from "./assert.mjs";
import {
  chromeBottomOnScreen, clickTab, noneAtEdge, secondTabColour, showsAtEdge, tabLaidBelowChrome, timedClick, twoSolidTabs,
  waitPanelTabs, windowBackground,
} from "./browser_view.mjs";
import { startPageColour } from "./fakes/solid_pages.mjs";
import { withSites } from "./fakes/with_sites.mjs";
import { sameColour } from "./x_display.mjs";

const red = secondTabColour;
const ROUNDS = 20;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// No tab's page at the edge any more: neither of the two colours the flow's tabs show.
const noTab = noneAtEdge(red, startPageColour);

const stats = (xs) => {
  const v = xs.filter((x) => !Number.isNaN(x)).sort((a, b) => a - b);
  return { median: Math.round(v[v.length >> 1] * 10) / 10, worst: Math.round(v[v.length - 1] * 10) / 10 };
};

export const flows = {
  "speed of laying the tab after a click on a tab and on the settings dialog": async () => {
    await withSites(async (s) => {
      const { edge, area, x, col } = await twoSolidTabs(s);
      assert.equal(await chromeBottomOnScreen(s, area), edge);

      const tabClick = [], tabFrame = [];
      for (let i = 0; i < ROUNDS; i++) {
        const [id, colour] = i % 2 === 0 ? [1, startPageColour] : [2, red];
        const r = await timedClick(s, x, col, edge, `.browser-tab[data-tab-id="${id}"]`, showsAtEdge(colour));
        tabClick.push(r.ms);
        tabFrame.push(r.frameMs);
        await waitPanelTabs(s, [1, 2], id);
      }
      await clickTab(s, 2);
      await tabLaidBelowChrome(s, red, "tab 2 before the dialogs");

      const open = [], openFrame = [], close = [], closeFrame = [], closePainted = [];
      let coveredSamples = 0, roundsWithCover = 0, windowBackgroundSamples = 0;
      const otherTab = [];
      for (let i = 0; i < ROUNDS; i++) {
        const before = (await x.image(col, edge - 1, 1, 1)).at(0, 0);
        const opened = await timedClick(s, x, col, edge, "#open-settings", noTab);
        await s.find("#settings-dialog");
        // The close is clicked once the dialog is on the screen (its backdrop dims the chrome's row).
        for (const end = Date.now() + 10000; sameColour((await x.image(col, edge - 1, 1, 1)).at(0, 0), before);) {
          if (Date.now() > end) throw new Error("the settings dialog never showed on the screen");
          await sleep(5);
        }
        open.push(opened.ms);
        openFrame.push(opened.frameMs);
        // The chrome's row changed (the dialog's backdrop) while the tab still showed: the tab over a dialog.
        const covered = opened.samples.filter((p) => !sameColour(p.chrome, before) && p.tab.some((c) => sameColour(c, red))).length;
        coveredSamples += covered;
        if (covered) roundsWithCover++;
        // The inactive tab's page showing through for a moment where the active one was hidden.
        const other = opened.samples.filter((p) => p.tab.some((c) => sameColour(c, startPageColour)));
        if (other.length) otherTab.push(other.at(-1).at - other[0].at + 1);
        // The window's own background where the tab was, before the interface's picture is there.
        windowBackgroundSamples += opened.samples.filter((p) => p.tab.some((c) => sameColour(c, windowBackground))).length;
        const closed = await timedClick(s, x, col, edge, "#settings-close", showsAtEdge(red), { afterMs: 100 });
        close.push(closed.ms);
        closeFrame.push(closed.frameMs);
        // The interface's own picture of the closing on the screen: the chrome's row no longer dimmed.
        const painted = closed.samples.find((p) => sameColour(p.chrome, before));
        closePainted.push(painted ? painted.at - closed.clickedAt : NaN);
        await s.waitFor("return !document.getElementById('settings-dialog')");
        await tabLaidBelowChrome(s, red, "tab 2 after the dialog");
      }
      const figures = {
        tabClickToShown: stats(tabClick), tabClickToFrame: stats(tabFrame),
        tabFrameToShown: stats(tabClick.map((ms, i) => ms - tabFrame[i])),
        dialogCloseToShown: stats(close), dialogCloseToFrame: stats(closeFrame),
        dialogFrameToShown: stats(close.map((ms, i) => ms - closeFrame[i])),
        dialogCloseToPainted: stats(closePainted), dialogPaintedToShown: stats(close.map((ms, i) => ms - closePainted[i])),
        dialogOpenToHidden: stats(open), dialogOpenToFrame: stats(openFrame),
        roundsWithTabOverBackdrop: roundsWithCover, samplesWithTabOverBackdrop: coveredSamples,
        samplesWithWindowBackground: windowBackgroundSamples, roundsShowingTheOtherTab: otherTab.length, otherTabShownMs: otherTab.length ? stats(otherTab) : null,
      };
      console.log(`     browser view figures ${JSON.stringify(figures)}`);
    }, { gpuPainting: true });
  },
};
