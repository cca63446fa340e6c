import { describe, expect, it } from "vitest";
import { lineNumberSegments } from "./lineNumbers";

describe("lineNumberSegments", () => {
  it.each([
    [1, null, [{ text: "1", cls: null }]],
    [3, null, [{ text: "1\n2\n3", cls: null }]],
    [3, 1, [{ text: "1", cls: "macro-line-error" }, { text: "\n2\n3", cls: null }]],
    [3, 2, [{ text: "1\n", cls: null }, { text: "2", cls: "macro-line-error" }, { text: "\n3", cls: null }]],
    [3, 3, [{ text: "1\n2\n", cls: null }, { text: "3", cls: "macro-line-error" }]],
    [3, 9, [{ text: "1\n2\n3", cls: null }]],
  ])("%i lines, error line %j", (count, line, expected) => {
    expect(lineNumberSegments(count, line)).toEqual(expected);
  });
});
