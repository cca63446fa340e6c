import { describe, expect, it } from "vitest";
import { answerValues, initialValue } from "./macroUiValues";
import type { MacroUiField } from "./macroUiTypes";

const f = (type: string, value: unknown = ""): MacroUiField => ({
  type, id: "x", label: "", description: null, placeholder: null, value, options: [], min: null, max: null, step: null, required: false,
});

describe("number answers", () => {
  it.each([
    ["", 0],
    ["3,5", 3.5],
    [" 7 ", 7],
    ["1,5,5", 0],
    ["abc", 0],
    ["1e3", 1000],
  ])("%j answers %j", (text, expected) => {
    expect(answerValues([f("number")], { x: text })).toEqual({ x: expected });
  });
});

describe("initial values", () => {
  it.each([
    ["checkbox", "ja", true],
    ["checkbox", {}, true],
    ["checkbox", "", false],
    ["number", 2.5, "2.5"],
    ["number", null, ""],
    ["text", 42, "42"],
    ["text", null, ""],
  ])("%s of %j starts as %j", (type, value, expected) => {
    expect(initialValue(f(type, value))).toEqual(expected);
  });
});
