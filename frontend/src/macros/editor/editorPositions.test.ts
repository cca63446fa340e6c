import { beforeEach, describe, expect, it } from "vitest";
import {
  EDITOR_STATE_KEY,
  clampPosition,
  dropPosition,
  movePosition,
  readPosition,
  storePosition,
} from "./editorPositions";

const pos = (n: number) => ({ selectionStart: n, selectionEnd: n, scrollTop: n, scrollLeft: n });

describe("editor positions", () => {
  beforeEach(() => localStorage.clear());

  it("rounds selection down and scroll to nearest, never below 0", () => {
    storePosition(localStorage, "A", { selectionStart: 3.9, selectionEnd: -2, scrollTop: 10.5, scrollLeft: 4.4 });
    expect(readPosition(localStorage, "A")).toEqual({ selectionStart: 3, selectionEnd: 0, scrollTop: 11, scrollLeft: 4 });
  });

  it("stores nothing for an unsaved macro", () => {
    storePosition(localStorage, "", pos(1));
    expect(localStorage.getItem(EDITOR_STATE_KEY)).toBeNull();
  });

  it("evicts the first-inserted name beyond 60; an update keeps its place", () => {
    for (let i = 0; i < 60; i++) storePosition(localStorage, `m${i}`, pos(i));
    storePosition(localStorage, "m0", pos(99));
    storePosition(localStorage, "new", pos(1));
    expect(readPosition(localStorage, "m0")).toBeNull();
    expect(readPosition(localStorage, "m1")).toEqual(pos(1));
    expect(readPosition(localStorage, "new")).toEqual(pos(1));
  });

  it.each([
    ["not JSON", "{"],
    ["not an object", "[1,2]"],
    ["an incomplete entry", JSON.stringify({ A: { selectionStart: 1 } })],
  ])("reads %s as no position", (_name, raw) => {
    localStorage.setItem(EDITOR_STATE_KEY, raw);
    expect(readPosition(localStorage, "A")).toBeNull();
  });

  it("moves on rename and is dropped on delete", () => {
    storePosition(localStorage, "Old", pos(5));
    movePosition(localStorage, "Old", "New");
    expect(readPosition(localStorage, "Old")).toBeNull();
    expect(readPosition(localStorage, "New")).toEqual(pos(5));
    dropPosition(localStorage, "New");
    expect(readPosition(localStorage, "New")).toBeNull();
  });

  it("clamps the selection to the text", () => {
    expect(clampPosition(pos(50), 10)).toEqual({ ...pos(50), selectionStart: 10, selectionEnd: 10 });
  });
});
