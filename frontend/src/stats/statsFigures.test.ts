import { describe, expect, it } from "vitest";
import { uiTexts } from "../i18n/uiTexts";
import { tooltipPosition } from "./countryMapModel";
import { firstSorted } from "./findRankings";
import { attributeRows, columnHeight, compassWedgePath, coverageSub, findsTier, sectorShort, thousandsLabel } from "./statsFigures";

const de = uiTexts.de;
const en = uiTexts.en;

describe("figures shared by the cards and the page", () => {
  it.each([
    [0, "bronze"],
    [499, "bronze"],
    [500, "silver"],
    [999, "silver"],
    [1000, "gold"],
    [2500, "platinum"],
    [4999, "platinum"],
    [5000, "ruby"],
    [9999, "ruby"],
    [10000, "diamond"],
  ])("%i finds are tier %s", (total, key) => {
    expect(findsTier(total).key).toBe(key);
  });

  it.each([
    [40, 81, 0, de, "49 %"],
    [81, 81, 2, de, "2× komplett"],
    [81, 81, 2, en, "2× loops"],
    [0, 0, 0, de, "0 %"],
  ])("coverage %i of %i with %i loops reads %s", (filled, total, loops, t, text) => {
    expect(coverageSub(filled, total, loops, t)).toBe(text);
  });

  it.each([
    [0, 10, 4, 0],
    [1, 100, 4, 4],
    [5, 10, 4, 50],
    [3, 0, 4, 0],
  ])("column of %i against %i (min %i) is %f %%", (count, largest, min, height) => {
    expect(columnHeight(count, largest, min)).toBe(height);
  });

  it.each([
    [999, "de", "999"],
    [1000, "de", "1,0k"],
    [12345, "en", "12.3k"],
  ])("cumulative %i in %s reads %s", (n, lang, text) => {
    expect(thousandsLabel(n, lang)).toBe(text);
  });

  it("takes the short direction from the sector label", () => {
    expect(["Nord (N)", "Nordost (NO)", "Southeast (SE)", "plain"].map(sectorShort)).toEqual(["N", "NO", "SE", "plain"]);
  });

  it("draws a compass wedge 20° either side of the direction, none for a tiny radius", () => {
    expect(compassWedgePath(110, 110, 76, 0)).toBe("M 110.00 110.00 L 84.01 38.58 A 76.00 76.00 0 0 1 135.99 38.58 Z");
    expect(compassWedgePath(110, 110, 10, 90)).toMatch(/^M 110\.00 110\.00 L 119\.40 106\.58 A 10\.00 10\.00 0 0 1 119\.40 113\.42 Z$/);
    expect(compassWedgePath(110, 110, 0.5, 0)).toBeNull();
  });

  it("filters the attribute rows by yes or no and keeps the first 15", () => {
    const list = Array.from({ length: 40 }, (_, i) => ({ attributeId: i, inc: i % 2 === 0, count: 40 - i, pct: 1 }));
    expect(attributeRows(list, "all")).toHaveLength(15);
    expect(attributeRows(list, "yes").every((a) => a.inc)).toBe(true);
    expect(attributeRows(list, "no").map((a) => a.attributeId).slice(0, 3)).toEqual([1, 3, 5]);
  });

  it.each([
    [100, 100, { left: 112, top: 88 }],
    [0, 0, { left: 12, top: 8 }],
    [590, 400, { left: 390, top: 336 }],
  ])("keeps the map tooltip inside a 600 × 400 map at %i/%i", (x, y, pos) => {
    expect(tooltipPosition(x, y, 600, 400)).toEqual(pos);
  });
});

describe("firstSorted", () => {
  it.each([
    [[5, 3, 9, 1, 3, 7], 3, [1, 3, 3]],
    [[2, 1], 5, [1, 2]],
    [[], 3, []],
    [[4, 4, 4, 1], 2, [1, 4]],
  ])("of %j keeps the first %i", (items, n, expected) => {
    expect(firstSorted(items, n, (a, b) => a - b)).toEqual(expected);
  });

  it("keeps input order among equals, as a stable sort does", () => {
    const items = [{ k: 1, id: "a" }, { k: 0, id: "b" }, { k: 1, id: "c" }, { k: 1, id: "d" }];
    const byKey = (a: { k: number }, b: { k: number }) => a.k - b.k;
    expect(firstSorted(items, 3, byKey).map((x) => x.id)).toEqual([...items].sort(byKey).slice(0, 3).map((x) => x.id));
  });
});
