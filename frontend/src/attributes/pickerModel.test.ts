import { describe, expect, it } from "vitest";
import { cycleAttribute, searchCatalog, type AttributeChoice } from "./pickerModel";

function clicks(id: number, times: number, start: AttributeChoice[] = []): AttributeChoice[][] {
  const steps: AttributeChoice[][] = [];
  let selection = start;
  for (let i = 0; i < times; i++) {
    selection = cycleAttribute(selection, id);
    steps.push(selection);
  }
  return steps;
}

describe("cycleAttribute", () => {
  it("cycles an attribute with a no form through yes, no and off", () => {
    expect(clicks(52, 3)).toEqual([[{ attributeId: 52, inc: true }], [{ attributeId: 52, inc: false }], []]);
  });

  it("cycles a yes-only attribute through yes and off", () => {
    expect(clicks(67, 2)).toEqual([[{ attributeId: 67, inc: true }], []]);
  });

  it("keeps the place of an entry turning to no and appends new ones", () => {
    const start = [
      { attributeId: 1, inc: true },
      { attributeId: 6, inc: true },
    ];
    expect(cycleAttribute(start, 1)).toEqual([
      { attributeId: 1, inc: false },
      { attributeId: 6, inc: true },
    ]);
    expect(cycleAttribute(start, 14)).toEqual([...start, { attributeId: 14, inc: true }]);
  });

  it("reads the later of two entries for one id", () => {
    const twice = [
      { attributeId: 1, inc: true },
      { attributeId: 1, inc: false },
    ];
    expect(cycleAttribute(twice, 1)).toEqual([]);
  });
});

describe("searchCatalog", () => {
  const ids = (search: string) => searchCatalog(search).map((g) => [g.category, g.entries.map((e) => e.id)]);

  it.each([
    ["uv", [["equipment", [48]]]],
    ["  UV ", [["equipment", [48]]]],
    ["52", [["conditions", [52]]]],
    ["hunde", [["permissions", [1]]]],
    ["xyz", []],
  ])("%j shows %j", (search, expected) => {
    expect(ids(search)).toEqual(expected);
  });

  it("shows the whole catalogue in category order for an empty search", () => {
    const groups = searchCatalog("");
    expect(groups.map((g) => g.category)).toEqual(["conditions", "equipment", "permissions", "facilities", "hazards"]);
    expect(groups.reduce((n, g) => n + g.entries.length, 0)).toBe(70);
    expect(groups[0].entries.slice(0, 3).map((e) => e.id)).toEqual([6, 7, 8]);
  });
});
