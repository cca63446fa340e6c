import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { stubPosixProcessLocale } from "../test/posixLocale";

// The web view under a process locale of C: the views' own sorts of names must still follow the interface language.
describe("the views' sorts under a process locale of C", () => {
  let restore: () => void;
  beforeEach(() => {
    restore = stubPosixProcessLocale();
    vi.resetModules();
  });
  afterEach(() => restore());

  const OWNERS = ["Mr.Pete", "bros", "CyberMan54", "ärger", "Zora"];
  const GERMAN = ["ärger", "bros", "CyberMan54", "Mr.Pete", "Zora"];

  it("the statistics' top owners, the table's name column and a map stack follow it", async () => {
    const { topOwners } = await import("../stats/findRankings");
    const { sortCaches } = await import("../workspace/sortCaches");
    const { makeStackGroup } = await import("../map/mapMath");
    const { testCache } = await import("../domain/testCache");
    const caches = OWNERS.map((owner, i) => testCache({ id: i + 1, gcCode: `GC${i + 1}`, name: owner, owner, found: true }));
    expect(topOwners(caches).topOwners.map((o) => o.owner)).toEqual(GERMAN);
    expect(sortCaches(caches, "name", "asc", null).map((c) => c.name)).toEqual(GERMAN);
    const stack = makeStackGroup([{ gcCode: "GCB", lat: 1, lon: 2 }, { gcCode: "GCa", lat: 1, lon: 2 }]);
    expect(stack.caches.map((c) => c.gcCode)).toEqual(["GCa", "GCB"]);
  });
});
