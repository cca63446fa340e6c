import { describe, expect, it } from "vitest";
import { rangeCheck, rowIndex, selectAllState, toggleAllRows, toggleChecked } from "./selection";

const rows = Array.from({ length: 25 }, (_, i) => `GC${i}`);
const index = rowIndex(rows);

describe("rangeCheck", () => {
  it("checks from the anchor up to the code and leaves earlier checks alone", () => {
    const first = rangeCheck(["GCX"], index, "GC10", "GC3");
    expect(first.checked).toEqual(["GCX", ...rows.slice(3, 11)]);
    expect(first.anchor).toBe("GC10");
    const second = rangeCheck(first.checked, index, first.anchor, "GC20");
    expect(second.checked).toEqual(["GCX", ...rows.slice(3, 21)]);
    expect(second.anchor).toBe("GC10");
  });

  it.each([
    [null, "GC4"],
    ["GCgone", "GC4"],
    ["GC4", "GCgone"],
  ])("with anchor %j and code %j checks only the code and makes it the anchor", (anchor, code) => {
    expect(rangeCheck(["GC1"], index, anchor, code)).toEqual({ checked: code === "GC1" ? ["GC1"] : ["GC1", code], anchor: code });
  });
});

describe("checking", () => {
  it("toggles one code keeping insertion order", () => {
    expect(toggleChecked(["GC2", "GC1"], "GC3")).toEqual(["GC2", "GC1", "GC3"]);
    expect(toggleChecked(["GC2", "GC1"], "GC2")).toEqual(["GC1"]);
  });

  it.each([
    [[], [], "none"],
    [["GC1"], [], "none"],
    [["GC1", "GC2"], ["GC2"], "some"],
    [["GC1", "GC2"], ["GC2", "GC1", "GC9"], "all"],
  ])("rows %j with %j checked: %s", (rowCodes, checked, state) => {
    expect(selectAllState(rowCodes, new Set(checked))).toBe(state);
  });

  it("select-all adds the rows or removes them, keeping codes outside the rows", () => {
    expect(toggleAllRows(["GC9", "GC2"], ["GC1", "GC2"], "some")).toEqual(["GC9", "GC2", "GC1"]);
    expect(toggleAllRows(["GC9", "GC2", "GC1"], ["GC1", "GC2"], "all")).toEqual(["GC9"]);
  });
});
