import { describe, expect, it } from "vitest";
import { allColumnIds, columnCatalogue } from "./columns";
import {
  canToggleColumn, defaultColumnPrefs, parseColumnPrefs, resetColumnPrefs, serializeColumnPrefs, visibleColumnIds,
  withColumnDropped, withColumnStep, withColumnToggled, withSort,
} from "./columnPrefs";

const defaultHidden = columnCatalogue.filter((c) => !c.defaultVisible).map((c) => c.id);

describe("the column catalogue", () => {
  it("has 32 columns, 16 visible by default, 30 sortable", () => {
    expect(columnCatalogue).toHaveLength(32);
    expect(columnCatalogue.filter((c) => c.defaultVisible)).toHaveLength(16);
    expect(columnCatalogue.filter((c) => c.sortField).map((c) => c.id)).not.toContain("coords");
    expect(columnCatalogue.filter((c) => !c.sortField).map((c) => c.id)).toEqual(["status", "coords"]);
  });
});

describe("parseColumnPrefs", () => {
  it.each([null, "", "{not json", "[1,2]", "42"])("gives the defaults for %j", (text) => {
    expect(parseColumnPrefs(text)).toEqual(defaultColumnPrefs());
  });

  it("puts the stored order first and hides the default-hidden columns it did not know", () => {
    const p = parseColumnPrefs('{"order":["name","gcCode"],"hidden":[]}');
    expect(p.order.slice(0, 3)).toEqual(["name", "gcCode", "status"]);
    expect(p.order).toHaveLength(32);
    expect([...p.hidden].sort()).toEqual([...defaultHidden].sort());
  });

  it("drops unknown ids, keeps a later catalogue column visible when visible by default", () => {
    const known = allColumnIds.filter((id) => id !== "distance" && id !== "bearing");
    const p = parseColumnPrefs(JSON.stringify({ order: ["nope", ...known], hidden: ["nope", "owner"] }));
    expect(p.order.slice(-2)).toEqual(["distance", "bearing"]);
    expect(p.hidden).toEqual(["owner", "bearing"]);
  });

  it("reads a hidden list that is not a list as the default hidden list", () => {
    expect(parseColumnPrefs('{"hidden":"all"}').hidden).toEqual(defaultHidden);
  });

  it("shows gcCode alone when every column is hidden", () => {
    const p = parseColumnPrefs(JSON.stringify({ order: allColumnIds, hidden: allColumnIds }));
    expect(visibleColumnIds(p)).toEqual(["gcCode"]);
  });

  it.each([
    [{ widths: { name: 5 } }, { name: 110 }, undefined],
    [{ widths: { name: 2000, gcCode: "wide", bogus: 100, coords: 150.6 } }, { name: 900, coords: 151 }, undefined],
    [{ detailWidth: 100 }, {}, 260],
    [{ detailWidth: 1200 }, {}, 900],
    [{ detailWidth: "400" }, {}, undefined],
  ])("clamps widths of %j", (stored, widths, detailWidth) => {
    const p = parseColumnPrefs(JSON.stringify(stored));
    expect(p.widths).toEqual(widths);
    expect(p.detailWidth).toBe(detailWidth);
  });

  it.each([
    [{ sortField: "coords", sortDir: "desc" }, "gcCode", "desc"],
    [{ sortField: "status" }, "gcCode", "asc"],
    [{ sortField: "distance", sortDir: "DESC" }, "distance", "asc"],
    [{ sortField: "hasCorrectedCoords", sortDir: "desc" }, "hasCorrectedCoords", "desc"],
  ])("reads the sort of %j", (stored, field, dir) => {
    const p = parseColumnPrefs(JSON.stringify(stored));
    expect([p.sortField, p.sortDir]).toEqual([field, dir]);
  });

  it("writes the keys in their order and reads its own text back", () => {
    const p = { ...defaultColumnPrefs(), widths: { name: 300 }, detailWidth: 400, sortField: "name" as const, sortDir: "desc" as const };
    const text = serializeColumnPrefs(p);
    expect(Object.keys(JSON.parse(text))).toEqual(["order", "hidden", "widths", "detailWidth", "sortField", "sortDir"]);
    expect(parseColumnPrefs(text)).toEqual(p);
    expect(Object.keys(JSON.parse(serializeColumnPrefs(defaultColumnPrefs())))).not.toContain("detailWidth");
  });
});

describe("changes of the preferences", () => {
  const base = defaultColumnPrefs();

  it("flips the direction on the same field and starts a new field ascending", () => {
    const desc = withSort(base, "gcCode");
    expect([desc.sortField, desc.sortDir]).toEqual(["gcCode", "desc"]);
    const name = withSort(desc, "name");
    expect([name.sortField, name.sortDir]).toEqual(["name", "asc"]);
  });

  it("refuses to hide the last visible column", () => {
    const one = { ...base, hidden: allColumnIds.filter((id) => id !== "name") };
    expect(canToggleColumn(one, "name")).toBe(false);
    expect(withColumnToggled(one, "name")).toBe(one);
    expect(visibleColumnIds(withColumnToggled(one, "owner"))).toEqual(["name", "owner"]);
  });

  it("steps a column past hidden neighbours and not beyond the ends", () => {
    expect(withColumnStep(base, "status", -1)).toBe(base);
    expect(withColumnStep(base, "personalNote", 1)).toBe(base);
    expect(withColumnStep(base, "distance", 1).order.slice(12, 14)).toEqual(["bearing", "distance"]);
  });

  it("drops a dragged column before or after the target", () => {
    expect(withColumnDropped(base, "name", "status", "before").order.slice(0, 3)).toEqual(["name", "status", "userFlag"]);
    expect(withColumnDropped(base, "status", "name", "after").order.slice(0, 4)).toEqual(["userFlag", "gcCode", "name", "status"]);
    expect(withColumnDropped(base, "status", "gone", "after")).toBe(base);
  });

  it("resets to the defaults but keeps the sort", () => {
    const changed = { ...withSort(withSort(base, "name"), "name"), widths: { name: 400 }, detailWidth: 500, hidden: [] };
    expect(resetColumnPrefs(changed)).toEqual({ ...defaultColumnPrefs(), sortField: "name", sortDir: "desc" });
  });
});
