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

  // Many ties, so the tie-break by input position decides much of each order.
  const whole = Array.from({ length: 60 }, (_, i) =>
    testCache({ gcCode: `GC${(i * 37) % 60}`, name: ["b", "A", "a", "ä"][i % 4], difficulty: (i % 3) + 1, owner: i % 5 === 0 ? null : `O${i % 4}`, lat: 50 + (i % 7) / 10, lon: 8 }),
  );
  const everyThird = whole.filter((_, i) => i % 3 !== 1);
  const fields: Array<[string, "asc" | "desc", { lat: number; lon: number } | null]> = [
    ["gcCode", "asc", null],
    ["name", "desc", null],
    ["difficulty", "asc", null],
    ["owner", "desc", null],
    ["distance", "asc", { lat: 50, lon: 8 }],
  ];

  it.each(fields)("sorts a list taken from the whole one like sortCaches, by %s %s", (field, dir, ref) => {
    sortedRowsOf(whole, field, dir, ref);
    for (const part of [everyThird, whole.slice(10, 20), [whole[59]], []]) {
      expect(codes(sortedRowsOf(part, field, dir, ref, whole))).toEqual(codes(sortCaches(part, field, dir, ref)));
    }
  });

  it("sorts by itself a list that is not the whole one's rows in their order", () => {
    sortedRowsOf(whole, "difficulty", "asc", null);
    const reversed = [...everyThird].reverse();
    const stranger = [...everyThird.slice(0, 5), testCache({ gcCode: "GC999", difficulty: 1 })];
    for (const part of [reversed, stranger]) {
      expect(codes(sortedRowsOf(part, "difficulty", "asc", null, whole))).toEqual(codes(sortCaches(part, "difficulty", "asc", null)));
    }
  });
});
