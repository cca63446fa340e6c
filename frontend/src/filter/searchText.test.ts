import { afterEach, describe, expect, it, vi } from "vitest";
import { testCache } from "../domain/testCache";
import { prewarmSearchText, searchHaystack } from "./searchText";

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
