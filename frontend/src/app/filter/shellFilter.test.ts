import { describe, expect, it } from "vitest";
import { applyMatchSets, countShellFilters, defaultShellFilter, descriptionMatchGroups, logMatchGroups, type ShellFilter } from "./shellFilter";

const filter = (over: Partial<ShellFilter>): ShellFilter => ({ ...defaultShellFilter(), ...over });
const rows = [{ gcCode: "GC1" }, { gcCode: "GC2" }, { gcCode: "GC3" }];

describe("match groups", () => {
  it("drop blank rules and empty groups, join the first kept ones by and, and trim the terms", () => {
    const f = filter({
      descriptionRuleGroups: [
        { id: "g1", combinator: "or", rules: [{ id: "r1", field: "long", operator: "contains", term: "  ", combinator: "and" }] },
        {
          id: "g2",
          combinator: "or",
          rules: [
            { id: "r2", field: "short", operator: "contains", term: "  ", combinator: "or" },
            { id: "r3", field: "both", operator: "notContains", term: " Dose ", combinator: "or" },
            { id: "r4", field: "long", operator: "contains", term: "magnet", combinator: "or" },
          ],
        },
      ],
    });
    expect(descriptionMatchGroups(f)).toEqual([
      {
        combinator: "and",
        rules: [
          { field: "both", operator: "notContains", term: "Dose", combinator: "and" },
          { field: "long", operator: "contains", term: "magnet", combinator: "or" },
        ],
      },
    ]);
  });

  it("keep a log rule with a type but no text and send its term as text", () => {
    const f = filter({
      logRuleGroups: [
        {
          id: "g",
          combinator: "and",
          rules: [
            { id: "a", logType: "all", operator: "contains", term: " ", combinator: "and" },
            { id: "b", logType: "Didn't find it", operator: "contains", term: "", combinator: "and" },
            { id: "c", logType: "", operator: "contains", term: " Muggel ", combinator: "or" },
          ],
        },
      ],
    });
    expect(logMatchGroups(f)).toEqual([
      {
        combinator: "and",
        rules: [
          { text: "", operator: "contains", logType: "Didn't find it", combinator: "and" },
          { text: "Muggel", operator: "contains", logType: "all", combinator: "or" },
        ],
      },
    ]);
    expect(countShellFilters(f)).toBe(2);
  });
});

describe("applyMatchSets", () => {
  it.each([
    ["no section in force keeps all", null, null, ["GC1", "GC2", "GC3"]],
    ["both sections must hold", new Set(["GC1", "GC2"]), new Set(["GC2", "GC3"]), ["GC2"]],
    ["a failed section keeps nothing", new Set<string>(), null, []],
  ])("%s", (_name, description, logs, expected) => {
    expect(applyMatchSets(rows, description, logs).map((r) => r.gcCode)).toEqual(expected);
  });
});
