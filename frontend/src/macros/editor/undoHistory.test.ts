import { describe, expect, it } from "vitest";
import {
  MAX_SNAPSHOTS,
  emptyHistory,
  recordEditorChange,
  recordTypedChange,
  redoStep,
  undoStep,
  type Snapshot,
  type UndoHistory,
} from "./undoHistory";

const at = (code: string, caret = code.length): Snapshot => ({ code, selectionStart: caret, selectionEnd: caret });

/** Types the steps in order; each step is [new text, time in ms]. */
function typeAll(steps: Array<[string, number]>, start = ""): { history: UndoHistory; code: string } {
  let history = emptyHistory();
  let code = start;
  for (const [next, now] of steps) {
    history = recordTypedChange(history, at(code), at(next), now);
    code = next;
  }
  return { history, code };
}

describe("typing groups", () => {
  it.each([
    ["three quick letters are one step", [["a", 0], ["ab", 100], ["abc", 200]], [""]],
    ["a pause of more than 500 ms starts a step", [["a", 0], ["ab", 100], ["abc", 601]], ["", "ab"]],
    ["exactly 500 ms still joins", [["a", 0], ["ab", 500]], [""]],
    ["a paste starts a step", [["a", 0], ["a pasted", 50]], ["", "a"]],
    ["Enter starts a step", [["a", 0], ["a\n", 50], ["a\nb", 100]], ["", "a"]],
    ["deleting one letter joins", [["ab", 0], ["a", 50]], [""]],
  ] as Array<[string, Array<[string, number]>, string[]]>)("%s", (_name, steps, undoCodes) => {
    expect(typeAll(steps).history.undo.map((s) => s.code)).toEqual(undoCodes);
  });

  it("an editor change is always its own step and ends the typing group", () => {
    let { history, code } = typeAll([["a", 0]]);
    history = recordEditorChange(history, at(code));
    code = "a  ";
    history = recordTypedChange(history, at(code), at("a  b"), 10);
    expect(history.undo.map((s) => s.code)).toEqual(["", "a", "a  "]);
  });

  it("skips a snapshot equal to the top", () => {
    const h = recordEditorChange(recordEditorChange(emptyHistory(), at("x")), at("x"));
    expect(h.undo).toHaveLength(1);
  });

  it("keeps at most 200 snapshots, oldest dropped", () => {
    let h = emptyHistory();
    for (let i = 0; i < MAX_SNAPSHOTS + 5; i++) h = recordEditorChange(h, at(`v${i}`));
    expect(h.undo).toHaveLength(MAX_SNAPSHOTS);
    expect(h.undo[0].code).toBe("v5");
  });
});

describe("undo and redo", () => {
  it("round-trips and clamps the selection", () => {
    const h = recordEditorChange(emptyHistory(), { code: "ab", selectionStart: 9, selectionEnd: 9 });
    const undone = undoStep(h, at("abc"))!;
    expect(undone.state).toEqual({ code: "ab", selectionStart: 2, selectionEnd: 2 });
    const redone = redoStep(undone.history, undone.state)!;
    expect(redone.state.code).toBe("abc");
    expect(redone.history.undo.map((s) => s.code)).toEqual(["ab"]);
  });

  it("answers null on empty stacks", () => {
    expect(undoStep(emptyHistory(), at(""))).toBeNull();
    expect(redoStep(emptyHistory(), at(""))).toBeNull();
  });

  it("a new typed change empties the redo stack", () => {
    const h = recordEditorChange(emptyHistory(), at("a"));
    const { history } = undoStep(h, at("ab"))!;
    expect(history.redo).toHaveLength(1);
    expect(recordTypedChange(history, at("a"), at("ax"), 10_000).redo).toEqual([]);
  });
});
