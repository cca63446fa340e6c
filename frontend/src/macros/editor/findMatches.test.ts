import { describe, expect, it } from "vitest";
import {
  findMatches,
  findTextFromSelection,
  markMatches,
  matchIndexFrom,
  replaceMatches,
  type FindOptions,
} from "./findMatches";
import { scrollToShow, CARET_MARGINS, MATCH_MARGINS } from "./scrollIntoView";

const plain: FindOptions = { matchCase: false, wholeWord: false, regex: false };
const regex: FindOptions = { ...plain, regex: true };

describe("findMatches", () => {
  it.each([
    ["empty find text", "abc", "", plain, []],
    ["case ignored by default", "Cache cache", "cache", plain, [0, 6]],
    ["match case", "Cache cache", "cache", { ...plain, matchCase: true }, [6]],
    ["literal special characters", "a.b axb", "a.b", plain, [0]],
    ["regex special characters", "a.b axb", "a.b", regex, [0, 4]],
    ["whole word is ASCII word boundaries", "cache caches my_cache (cache)", "cache", { ...plain, wholeWord: true }, [0, 23]],
    ["start anchor alone matches nothing", "abc\ndef", "^", regex, []],
    ["empty alternatives are skipped", "ab", "x*", regex, []],
    ["search continues behind the previous match", "aaaa", "aa", plain, [0, 2]],
  ])("%s", (_name, text, query, options, starts) => {
    const { matches, error } = findMatches(text, query, options);
    expect(error).toBeNull();
    expect(matches.map((m) => m.start)).toEqual(starts);
  });

  it("stops collecting at 10,000 matches", () => {
    const text = "a".repeat(20_000);
    const { matches } = findMatches(text, "a", plain);
    expect(matches).toHaveLength(10_000);
    expect(replaceMatches(text, matches, "a", "b", plain)).toBe("b".repeat(10_000) + "a".repeat(10_000));
  });

  it("reports an invalid expression with the engine's message", () => {
    const { matches, error } = findMatches("(a)", "(", regex);
    expect(matches).toEqual([]);
    expect(error).toMatch(/.+/);
  });
});

describe("replaceMatches", () => {
  it.each([
    ["group references with regex", regex, "(\\w)_old", "a_new b_new"],
    ["inserted literally without regex", plain, "a_old", "$1_new b_old"],
  ])("%s", (_name, options, query, expected) => {
    const text = "a_old b_old";
    const { matches } = findMatches(text, query, options);
    expect(replaceMatches(text, matches, query, "$1_new", options)).toBe(expected);
  });

  it("replaces inside the matched text alone, case rule kept", () => {
    const { matches } = findMatches("OLD old", "old", regex);
    expect(replaceMatches("OLD old", matches, "old", "new", regex)).toBe("new new");
  });
});

describe("matchIndexFrom", () => {
  const matches = [0, 10, 20].map((start) => ({ start, end: start + 2, text: "ab" }));
  it.each([
    [0, 0],
    [5, 1],
    [20, 2],
    [25, 0],
  ])("caret %i gives match %i", (caret, index) => {
    expect(matchIndexFrom(matches, caret)).toBe(index);
  });
  it("is 0 without matches", () => expect(matchIndexFrom([], 3)).toBe(0));
});

describe("markMatches", () => {
  it("marks every match, outlines the current one and escapes the rest", () => {
    const text = "<a> a\n";
    const { matches } = findMatches(text, "a", plain);
    expect(markMatches(text, matches, 1)).toBe(
      '&lt;<mark class="find-mark">a</mark>&gt; <mark class="find-mark find-mark-current">a</mark>\n\n',
    );
  });
});

describe("findTextFromSelection", () => {
  it.each([
    ["", null],
    ["cache", "cache"],
    ["x".repeat(120), "x".repeat(120)],
    ["x".repeat(121), null],
    ["a\nb", null],
  ])("%j", (selected, expected) => {
    expect(findTextFromSelection(selected)).toBe(expected);
  });
});

describe("scrollToShow", () => {
  const view = { scrollTop: 0, scrollLeft: 0, height: 400, width: 600 };
  it("leaves a visible caret alone", () => {
    expect(scrollToShow("abc", 2, view, CARET_MARGINS)).toEqual({ scrollTop: 0, scrollLeft: 0 });
  });
  it("centres a caret far below", () => {
    const text = "\n".repeat(100);
    // y = 100 * 20 + 12 = 2012; 2012 - 200 + 10
    expect(scrollToShow(text, 100, view, CARET_MARGINS).scrollTop).toBe(1822);
  });
  it("scrolls right by a third of the width for a long line", () => {
    const text = "x".repeat(100);
    // x = 100 * 7.8 + 14 = 794; 794 - 200
    expect(scrollToShow(text, 100, view, MATCH_MARGINS).scrollLeft).toBeCloseTo(594);
  });
  it("never scrolls below 0", () => {
    expect(scrollToShow("a", 0, { ...view, scrollTop: 500 }, CARET_MARGINS).scrollTop).toBe(0);
  });
});
