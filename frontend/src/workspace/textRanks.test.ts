import { describe, expect, it } from "vitest";
import { compareText } from "../domain/collation";
import { testCache } from "../domain/testCache";
import { collationSortSteps, prewarmTextRanks, textRanks } from "./textRanks";

function drain(steps: Generator<void, string[]>): string[] {
  for (;;) {
    const s = steps.next();
    if (s.done) return s.value;
  }
}

describe("collationSortSteps", () => {
  it.each([0, 1, 511, 512, 513, 3000])("sorts %i texts like the collation, equal texts in input order", (n) => {
    const words = ["Mühle", "muhle", "Zeche", "äpfel", "Apfel", "10", "9", "a b", "ab", "Öl"];
    const texts = Array.from({ length: n }, (_, i) => `${words[(i * 7) % words.length]}${i % 3 === 0 ? "" : ` ${(i * 13) % 50}`}`);
    const sorted = drain(collationSortSteps(texts));
    expect(sorted).toEqual([...texts].sort(compareText));
  });
});

describe("prewarmTextRanks", () => {
  it("leaves the ranks a sort then reuses", () => {
    const rows = ["delta", "Alpha", "charlie", "bravo"].map((name, i) => testCache({ gcCode: `GC${i}`, name }));
    const stop = prewarmTextRanks(rows, "name", (run) => run());
    stop();
    expect(Array.from(textRanks(rows, "name"))).toEqual([3, 0, 2, 1]);

  });
});

describe("textRanks", () => {
  it.each([
    ["already in order", ["GC10", "GC1A", "GC2", "GCZ"]],
    ["one pair out of order at the end", ["GC10", "GC1A", "GCZ", "GC2"]],
    ["equal under the collation, in input order", ["Muhle", "muhle", "Mühle", "Zeche"]],
    ["out of order at the start", ["Zeche", "Apfel", "Mühle"]],
  ])("ranks texts %s as a sort does", (_, texts) => {
    const rows = texts.map((name, i) => testCache({ gcCode: `GC${i}`, name }));
    const sorted = [...texts].sort(compareText);
    const expected = texts.map((t) => sorted.findIndex((u) => compareText(u, t) === 0));
    expect(Array.from(textRanks(rows, "name"))).toEqual(expected);
  });
});
