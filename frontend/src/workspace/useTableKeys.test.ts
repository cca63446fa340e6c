import { describe, expect, it } from "vitest";
import { isTextEntry } from "./useTableKeys";

function input(type: string): HTMLInputElement {
  const el = document.createElement("input");
  el.type = type;
  return el;
}

describe("isTextEntry", () => {
  it.each([
    ["a text input", input("text"), true],
    ["a search input", input("search"), true],
    ["a number input", input("number"), true],
    ["a text area", document.createElement("textarea"), true],
    ["a checkbox", input("checkbox"), false],
    ["a radio button", input("radio"), false],
    ["a range slider", input("range"), false],
    ["a select", document.createElement("select"), false],
    ["a button", document.createElement("button"), false],
    ["a table cell", document.createElement("td"), false],
    ["nothing", null, false],
  ])("%s", (_name, target, expected) => {
    expect(isTextEntry(target)).toBe(expected);
  });
});
