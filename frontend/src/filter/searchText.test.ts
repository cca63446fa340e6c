import { afterEach, describe, expect, it, vi } from "vitest";
import { testCache } from "../domain/testCache";
import { prewarmSearchText, searchHaystack, searchHits, searchTextsOf } from "./searchText";

const list = Array.from({ length: 5000 }, (_, i) => testCache({ gcCode: `GC${i}`, name: `Cache ${i}`, owner: "Ölmühle", userData2: "Team", personalNote: "Stift" }));

afterEach(() => vi.restoreAllMocks());

describe("search text", () => {
  it("joins the searched fields in lower case, user data and note included", () => {
    expect(searchHaystack(list[7])).toBe("gc7 cache 7 ölmühle    traditional cache small team stift");
  });

  it("is built in slices that stop when their time is up, and not at all once stopped", () => {
    // Every reading of the clock moves it on by a millisecond: a slice ends after about eight of them.
    let clock = 0;
    vi.spyOn(performance, "now").mockImplementation(() => clock++);
    const queued: Array<() => void> = [];
    const stop = prewarmSearchText(list, (run) => queued.push(run));
    let slices = 0;
    while (queued.length > 0 && slices < 2) {
      queued.shift()!();
      slices++;
    }
    // 5,000 records take more than two slices.
    expect(queued).toHaveLength(1);
    stop();
    queued.shift()!();
    expect(queued).toHaveLength(0);

    const done: Array<() => void> = [];
    prewarmSearchText(list.slice(0, 10), (run) => done.push(run));
    done.shift()!();
    expect(done).toHaveLength(0);
  });
});

describe("search hits", () => {
  // Names chosen so that matches sit at the start and end of a text, twice in one text, across the
  // join of two texts (which must not count), and in texts holding the join's separator themselves.
  const names = ["ab", "", "cd", "abab", "x\u0000ab", "b", "zab"];
  const small = names.map((name, i) => testCache({ gcCode: `GC${i}`, name, owner: null, placedBy: null, country: null, state: null, cacheType: "", container: "" }));
  const hitsByHand = (caches: typeof small, query: string) => searchTextsOf(caches).map((t) => (t.includes(query) ? 1 : 0));

  it.each(["ab", "b", "bc", "b gc", "gc6", "zab", "x\u0000a", "\u0000", "ab gc", "q"])("finds exactly the texts that contain %j", (query) => {
    expect([...searchHits(small, query)]).toEqual(hitsByHand(small, query));
  });

  it("gives the same answer from the texts built in slices, across the parts they are joined in", () => {
    const many = Array.from({ length: 700 }, (_, i) => testCache({ gcCode: `GC${i}`, name: i % 7 === 0 ? `Quelle ${i}` : `Cache ${i}` }));
    const queued: Array<() => void> = [];
    prewarmSearchText(many, (run) => queued.push(run));
    while (queued.length > 0) queued.shift()!();
    for (const query of ["quelle", "e 25", "gc699 ", "cache 69"]) {
      expect([...searchHits(many, query)]).toEqual(hitsByHand(many, query));
    }
  });
});
