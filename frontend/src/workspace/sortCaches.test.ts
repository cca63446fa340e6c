import { describe, expect, it } from "vitest";
import { testCache } from "../domain/testCache";
import { compareText } from "../domain/collation";
import { sortCaches, sortOrder } from "./sortCaches";

const codes = (list: Array<{ gcCode: string }>) => list.map((c) => c.gcCode);
const home = { lat: 50, lon: 8 };

describe("sortCaches", () => {
  it.each([
    ["difficulty", "asc", [{ gcCode: "GC1", difficulty: 2 }, { gcCode: "GC2", difficulty: null }, { gcCode: "GC3", difficulty: 1.5 }], ["GC2", "GC3", "GC1"]],
    ["favoritePoints", "asc", [{ gcCode: "GC1", favoritePoints: 0 }, { gcCode: "GC2", favoritePoints: null }], ["GC2", "GC1"]],
    ["userFlag", "asc", [{ gcCode: "GC1", userFlag: true }, { gcCode: "GC2", userFlag: false }], ["GC2", "GC1"]],
    ["name", "asc", [{ gcCode: "GC1", name: "b" }, { gcCode: "GC2", name: "B" }, { gcCode: "GC3", name: "a" }, { gcCode: "GC4", name: "10" }, { gcCode: "GC5", name: "9" }], ["GC4", "GC5", "GC3", "GC1", "GC2"]],
    ["owner", "asc", [{ gcCode: "GC1", owner: "x" }, { gcCode: "GC2", owner: null }], ["GC2", "GC1"]],
    ["elevation", "asc", [{ gcCode: "GC1", elevation: 5 }, { gcCode: "GC2", elevation: null }, { gcCode: "GC0", elevation: 5 }], ["GC2", "GC0", "GC1"]],
    ["recentLogs", "asc", [{ gcCode: "GC1", consecutiveDnfCount: 1, lastLogDate: "2024-02-01" }, { gcCode: "GC2", consecutiveDnfCount: 1, lastLogDate: "2024-01-01" }, { gcCode: "GC3", consecutiveDnfCount: 0 }], ["GC3", "GC2", "GC1"]],
    ["lat", "asc", [{ gcCode: "GC1", lat: 1 }, { gcCode: "GC2", lat: 0, lon: 0, cacheType: "Lab Cache" }], ["GC2", "GC1"]],
    ["somethingElse", "desc", [{ gcCode: "GC1" }, { gcCode: "GC3" }, { gcCode: "GC2" }], ["GC3", "GC2", "GC1"]],
  ])("by %s %s", (field, dir, patches, expected) => {
    const input = patches.map((p) => testCache(p));
    expect(codes(sortCaches(input, field, dir as "asc" | "desc", null))).toEqual(expected);
  });

  it("keeps the input list unchanged", () => {
    const input = [testCache({ gcCode: "GC2" }), testCache({ gcCode: "GC1" })];
    sortCaches(input, "gcCode", "asc", null);
    expect(codes(input)).toEqual(["GC2", "GC1"]);
  });

  it("sorts by distance like GC code without a reference point", () => {
    const input = [testCache({ gcCode: "GC2", lat: 1 }), testCache({ gcCode: "GC1", lat: 2 })];
    expect(codes(sortCaches(input, "distance", "asc", null))).toEqual(["GC1", "GC2"]);
    expect(codes(sortCaches(input, "bearing", "desc", null))).toEqual(["GC2", "GC1"]);
  });

  it("puts caches without usable coordinates last ascending and first descending", () => {
    const input = [
      testCache({ gcCode: "GC1", lat: 51, lon: 8 }),
      testCache({ gcCode: "GC2", lat: 0, lon: 0, cacheType: "Lab Cache" }),
      testCache({ gcCode: "GC3", lat: 50.5, lon: 8 }),
    ];
    expect(codes(sortCaches(input, "distance", "asc", home))).toEqual(["GC3", "GC1", "GC2"]);
    expect(codes(sortCaches(input, "distance", "desc", home))).toEqual(["GC2", "GC1", "GC3"]);
  });

  it("turns the GC-code tie-break of distance with the direction but keeps input order for plain ties", () => {
    const same = [testCache({ gcCode: "GC1", lat: 51 }), testCache({ gcCode: "GC2", lat: 51 })];
    expect(codes(sortCaches(same, "distance", "desc", home))).toEqual(["GC2", "GC1"]);
    const types = [testCache({ gcCode: "GC1", cacheType: "Multi-cache" }), testCache({ gcCode: "GC2", cacheType: "Multi-cache" }), testCache({ gcCode: "GC3", cacheType: "Traditional Cache" })];
    expect(codes(sortCaches(types, "cacheType", "desc", null))).toEqual(["GC3", "GC1", "GC2"]);
  });

  it("ranks a narrower list the same way as the full list it came from", () => {
    const all = ["delta", "Alpha", "charlie", "bravo", "alpha"].map((name, i) => testCache({ gcCode: `GC${i}`, name }));
    expect(codes(sortCaches(all, "name", "asc", null))).toEqual(["GC4", "GC1", "GC3", "GC2", "GC0"]);
    const some = [all[0], all[2], all[4]];
    expect(codes(sortCaches(some, "name", "asc", null))).toEqual(["GC4", "GC2", "GC0"]);
    const renamed = [{ ...all[0], name: "aaa" }, all[2], all[4]];
    expect(codes(sortCaches(renamed, "name", "asc", null))).toEqual(["GC0", "GC4", "GC2"]);
  });

  describe("rows that already stand in the order asked for", () => {
    // A plain stable sort with the collation: what the table must show either way.
    const reference = (texts: string[], desc: boolean) =>
      texts.map((_, i) => i).sort((a, b) => (desc ? -1 : 1) * compareText(texts[a], texts[b]) || a - b);
    it.each([
      ["codes in order", "gcCode", ["GC1", "GC2", "GC10", "GCA", "GCB"]],
      ["codes out of order", "gcCode", ["GC2", "GC1", "GC3"]],
      ["equal names", "name", ["a", "b", "b", "c"]],
      ["names differing only in case", "name", ["a", "A", "b", "B"]],
      ["digits compared one by one", "name", ["9", "10", "11"]],
      ["missing texts first", "owner", ["", "", "x"]],
      ["a single out-of-order pair at the end", "name", ["a", "b", "c", "e", "d"]],
    ])("%s (%s)", (_label, field, texts) => {
      const rows = texts.map((text, i) => testCache({ gcCode: field === "gcCode" ? text : `GC${i}`, [field]: text || null }));
      for (const desc of [false, true]) {
        expect(Array.from(sortOrder(rows, field, desc ? "desc" : "asc", null))).toEqual(reference(texts, desc));
      }
    });
  });
});
