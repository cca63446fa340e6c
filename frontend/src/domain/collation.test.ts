import { describe, expect, it } from "vitest";
import { compareText, sortByText } from "./collation";

describe("sortByText", () => {
  it("orders like a stable sort by compareText, a missing text first", () => {
    const items = ["b", null, "ä", "a", "B", "b", "10", "9", undefined, "a"].map((k, i) => ({ k, i }));
    const expected = [...items].sort((x, y) => compareText(x.k, y.k)).map((x) => x.i);
    expect(sortByText([...items], (x) => x.k).map((x) => x.i)).toEqual(expected);
    expect(expected.slice(0, 2)).toEqual([1, 8]);
  });
});
