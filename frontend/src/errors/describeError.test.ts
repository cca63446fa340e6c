import { describe, expect, it } from "vitest";
import { describeError } from "./describeError";

const cyclic: Record<string, unknown> = { a: 1 };
cyclic.self = cyclic;

function errorWith(message: string, name: string): Error {
  const e = new Error(message);
  e.name = name;
  return e;
}

describe("describeError", () => {
  it.each([
    ["an error", new Error("kaputt"), "kaputt"],
    ["an error without message", new TypeError(""), "TypeError"],
    ["an error without message and name", errorWith("", ""), "Unknown error"],
    ["a text", "nur Text", "nur Text"],
    ["a number", 42, "42"],
    ["an object", { code: 7 }, '{"code":7}'],
    ["a cyclic object", cyclic, "[object Object]"],
    ["null", null, "null"],
    ["undefined", undefined, undefined],
  ])("%s", (_name, value, message) => {
    expect(describeError(value).message).toBe(message);
  });

  it("gives the stack of an error as details and none for other values", () => {
    const e = new Error("x");
    expect(describeError(e).details).toBe(e.stack);
    expect(describeError("x").details).toBeUndefined();
  });
});
