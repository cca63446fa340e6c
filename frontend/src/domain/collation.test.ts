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
});
