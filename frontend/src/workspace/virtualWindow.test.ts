import { describe, expect, it } from "vitest";
import { clampedOffset, menuPosition, scrollToOffset, virtualWindow } from "./virtualWindow";

describe("virtualWindow", () => {
  it.each([
    // scrollTop, viewport, rows → first, end, top spacer, bottom spacer
    [0, 600, 1000, 0, 49, 0, 951 * 33],
    [33 * 100, 600, 1000, 85, 134, 85 * 33, 866 * 33],
    [33 * 100 + 32, 600, 1000, 85, 134, 85 * 33, 866 * 33],
    [0, 0, 1000, 0, 49, 0, 951 * 33], // no height yet: 600
    [0, 330, 10, 0, 10, 0, 0],
    [33 * 995, 330, 1000, 980, 1000, 980 * 33, 0],
    [0, 600, 0, 0, 0, 0, 0],
  ])("offset %i, viewport %i, %i rows", (top, viewport, rows, first, end, topSpacer, bottomSpacer) => {
    expect(virtualWindow(top, viewport, rows)).toEqual({ first, end, topSpacer, bottomSpacer });
  });

  it("never renders more than ceil(viewport / 33) + 30 rows of 100,000", () => {
    const w = virtualWindow(33 * 50_000, 900, 100_000);
    expect(w.end - w.first).toBe(Math.ceil(900 / 33) + 30);
    expect(w.topSpacer + (w.end - w.first) * 33 + w.bottomSpacer).toBe(100_000 * 33);
  });
});

describe("offsets", () => {
  it.each([
    [3300, 600, 10, 0], // list shrank: back to the largest useful offset
    [3300, 600, 118, null], // exceeds by less than a row
    [3300, 600, 200, null],
    [1000, 600, 40, 720],
  ])("clampedOffset(%i, %i, %i rows) = %j", (top, viewport, rows, out) => {
    expect(clampedOffset(top, viewport, rows)).toBe(out);
  });

  it.each([
    [0, 1000, 634, 34, 0],
    [500, 1000, 634, 34, Math.round(500 * 33 - 300 + 16.5)],
    [999, 1000, 634, 34, 1000 * 33 - 600],
    [5, 10, 634, 34, 0], // everything fits
    [40, 100, 20, 34, Math.round(40 * 33 - 16.5 + 16.5)], // the view is at least one row
  ])("scrollToOffset(position %i of %i, client %i, header %i) = %i", (position, rows, client, header, out) => {
    expect(scrollToOffset(position, rows, client, header)).toBe(out);
  });

  it("keeps menus 8 px inside the window", () => {
    expect(menuPosition(1000, 700, 244, 410, 1024, 768)).toEqual({ x: 772, y: 350 });
    expect(menuPosition(2, 3, 244, 410, 1024, 768)).toEqual({ x: 8, y: 8 });
  });
});
