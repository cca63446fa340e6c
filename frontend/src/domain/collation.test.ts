import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { stubPosixProcessLocale } from "../test/posixLocale";
import { compareText, sortByText } from "./collation";

describe("sortByText", () => {
  it("orders like a stable sort by compareText, a missing text first", () => {
    const items = ["b", null, "ä", "a", "B", "b", "10", "9", undefined, "a"].map((k, i) => ({ k, i }));
    const expected = [...items].sort((x, y) => compareText(x.k, y.k)).map((x) => x.i);
    expect(sortByText([...items], (x) => x.k).map((x) => x.i)).toEqual(expected);
    expect(expected.slice(0, 2)).toEqual([1, 8]);
  });

  it("keeps equal texts in their order in a long list with few distinct texts", () => {
    const items = Array.from({ length: 5000 }, (_, i) => ({ k: `2024-0${1 + ((i * 7) % 9)}-01`, i }));
    const expected = [...items].sort((x, y) => compareText(x.k, y.k)).map((x) => x.i);
    expect(sortByText([...items], (x) => x.k).map((x) => x.i)).toEqual(expected);
    expect(sortByText([], (x: { k: string }) => x.k)).toEqual([]);
  });
});

// The web view under a process locale of C: every sort of names must still follow the interface language.
describe("under a process locale of C", () => {
  let restore: () => void;
  beforeEach(() => {
    restore = stubPosixProcessLocale();
    vi.resetModules();
  });
  afterEach(() => restore());

  const OWNERS = ["Mr.Pete", "bros", "CyberMan54", "ärger", "Zora"];
  const GERMAN = ["ärger", "bros", "CyberMan54", "Mr.Pete", "Zora"];

  it("the stub orders by code point, as the web view did", () => {
    expect([...OWNERS].sort(new Intl.Collator().compare)).toEqual(["CyberMan54", "Mr.Pete", "Zora", "ärger", "bros"]);
  });

  it.each(["de", "en"])("compareText sorts in the interface language %s", async (lang) => {
    const collation = await import("./collation");
    collation.setCollationLanguage(lang);
    expect([...OWNERS].sort(collation.compareText)).toEqual(GERMAN);
  });

  it("the statistics' top owners, the table's name column and a map stack follow it", async () => {
    const { topOwners } = await import("../stats/findRankings");
    const { sortCaches } = await import("../workspace/sortCaches");
    const { makeStackGroup } = await import("../map/mapMath");
    const { testCache } = await import("./testCache");
    const caches = OWNERS.map((owner, i) => testCache({ id: i + 1, gcCode: `GC${i + 1}`, name: owner, owner, found: true }));
    expect(topOwners(caches).topOwners.map((o) => o.owner)).toEqual(GERMAN);
    expect(sortCaches(caches, "name", "asc", null).map((c) => c.name)).toEqual(GERMAN);
    const stack = makeStackGroup([{ gcCode: "GCB", lat: 1, lon: 2 }, { gcCode: "GCa", lat: 1, lon: 2 }]);
    expect(stack.caches.map((c) => c.gcCode)).toEqual(["GCa", "GCB"]);
  });
});
