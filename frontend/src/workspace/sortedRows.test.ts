import { describe, expect, it } from "vitest";
import { testCache } from "../domain/testCache";
import { sortCaches } from "./sortCaches";
import { sortedRowsOf } from "./sortedRows";

const codes = (list: Array<{ gcCode: string }>) => list.map((c) => c.gcCode);
const list = [
  testCache({ gcCode: "GC2", difficulty: 3, lat: 50.2, lon: 8 }),
  testCache({ gcCode: "GC1", difficulty: 1, lat: 50.1, lon: 8 }),
  testCache({ gcCode: "GC3", difficulty: 2, lat: 50, lon: 8.5 }),
];

describe("sortedRowsOf", () => {
  it("answers the list's last sort again, and sorts anew for another field, direction or reference", () => {
    const byCode = sortedRowsOf(list, "gcCode", "asc", null);
    expect(codes(byCode)).toEqual(["GC1", "GC2", "GC3"]);
    expect(sortedRowsOf(list, "gcCode", "asc", null)).toBe(byCode);
    const variants: Array<[string, "asc" | "desc", { lat: number; lon: number } | null]> = [
      ["gcCode", "desc", null],
      ["difficulty", "asc", null],
      ["distance", "asc", { lat: 50, lon: 8 }],
      ["distance", "asc", { lat: 50.2, lon: 8 }],
    ];
    for (const [field, dir, ref] of variants) {
      expect(codes(sortedRowsOf(list, field, dir, ref))).toEqual(codes(sortCaches(list, field, dir, ref)));
    }
  });

  it("keeps each list's own order: a narrower list of the same records is sorted by itself", () => {
    const whole = sortedRowsOf(list, "difficulty", "desc", null);
    const part = list.slice(1);
    expect(codes(sortedRowsOf(part, "difficulty", "desc", null))).toEqual(["GC3", "GC1"]);
    expect(sortedRowsOf(list, "difficulty", "desc", null)).toBe(whole);
  });
});
