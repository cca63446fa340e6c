// The macro text with its undo history, and the placing of selection and
// scroll in the text area after a change. Changes of the editor's own (Tab,
// snippets, replace) go through `applyChange`: one undo step each.
import { useCallback, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { CARET_MARGINS, scrollToShow, type Margins } from "./scrollIntoView";
import {
  emptyHistory,
  recordEditorChange,
  recordTypedChange,
  redoStep,
  undoStep,
  type Snapshot,
  type UndoHistory,
} from "./undoHistory";
import type { EditorPosition } from "./editorPositions";
import { clampPosition } from "./editorPositions";
import { appendSnippet, insertSnippet } from "./helpSearch";

interface Placement {
  start: number;
  end: number;
  margins: Margins | null;
  scroll?: { top: number; left: number };
  focus: boolean;
}

/** Is a modal dialog (a popup form, a question, the consent) in front of the editor? */
export const modalOpen = () => typeof document !== "undefined" && document.querySelector(".modal-backdrop") !== null;

export function keepInView(area: HTMLTextAreaElement, offset: number, margins: Margins) {
  const next = scrollToShow(area.value, offset, {
    scrollTop: area.scrollTop,
    scrollLeft: area.scrollLeft,
    height: area.clientHeight,
    width: area.clientWidth,
  }, margins);
  area.scrollTop = next.scrollTop;
  area.scrollLeft = next.scrollLeft;
}

export function useEditorText(areaRef: RefObject<HTMLTextAreaElement | null>, now: () => number = Date.now) {
  const [code, setCodeState] = useState("");
  const [history, setHistoryState] = useState<UndoHistory>(emptyHistory);
  const codeRef = useRef("");
  const historyRef = useRef<UndoHistory>(history);
  /** The selection as last seen, the "before" of the next typed change. */
  const selectionRef = useRef({ start: 0, end: 0 });
  const placement = useRef<Placement | null>(null);
  const [placeTick, setPlaceTick] = useState(0);

  const setCode = (next: string) => {
    codeRef.current = next;
    setCodeState(next);
  };
  const setHistory = (next: UndoHistory) => {
    historyRef.current = next;
    setHistoryState(next);
  };
  const place = (p: Placement) => {
    placement.current = p;
    selectionRef.current = { start: p.start, end: p.end };
    setPlaceTick((n) => n + 1);
  };

  useLayoutEffect(() => {
    const p = placement.current;
    const area = areaRef.current;
    if (!p || !area) return;
    placement.current = null;
    area.setSelectionRange(p.start, p.end);
    if (p.scroll) {
      area.scrollTop = p.scroll.top;
      area.scrollLeft = p.scroll.left;
    }
    if (p.margins) keepInView(area, p.end, p.margins);
    area.dispatchEvent(new Event("scroll"));
    if (p.focus && !modalOpen()) area.focus();
  }, [placeTick, areaRef]);

  const snapshot = (): Snapshot => ({
    code: codeRef.current,
    selectionStart: selectionRef.current.start,
    selectionEnd: selectionRef.current.end,
  });

  /** A text opened from the list or made new: no history. */
  const loadText = useCallback((text: string) => {
    setCode(text);
    setHistory(emptyHistory());
  }, []);

  /** Puts the stored position back (or the caret to the start), once the text is shown. */
  const restorePosition = useCallback((pos: EditorPosition | null) => {
    const c = pos ? clampPosition(pos, codeRef.current.length) : null;
    place({
      start: c?.selectionStart ?? 0,
      end: c?.selectionEnd ?? 0,
      scroll: { top: c?.scrollTop ?? 0, left: c?.scrollLeft ?? 0 },
      margins: CARET_MARGINS,
      focus: true,
    });
  }, []);

  const noteSelection = useCallback((start: number, end: number) => {
    selectionRef.current = { start, end };
  }, []);

  /** A change the user typed into the text area. */
  const typed = useCallback(
    (next: string, start: number, end: number) => {
      const before = snapshot();
      const after = { code: next, selectionStart: start, selectionEnd: end };
      setHistory(recordTypedChange(historyRef.current, before, after, now()));
      selectionRef.current = { start, end };
      setCode(next);
    },
    [now],
  );

  /** A change made by the editor: one undo step, then the selection placed and kept in view. */
  const applyChange = useCallback(
    (next: string, start: number, end: number, margins: Margins = CARET_MARGINS, focus = true) => {
      setHistory(recordEditorChange(historyRef.current, snapshot()));
      setCode(next);
      place({ start, end, margins, focus });
    },
    [],
  );

  /** Text in place of the selection (caret behind it); appended when there is no text area. */
  const insertText = useCallback(
    (text: string) => {
      const area = areaRef.current;
      if (!area) {
        const next = appendSnippet(codeRef.current, text);
        applyChange(next, next.length, next.length);
        return;
      }
      const r = insertSnippet(codeRef.current, area.selectionStart, area.selectionEnd, text);
      selectionRef.current = { start: area.selectionStart, end: area.selectionEnd };
      applyChange(r.code, r.caret, r.caret);
    },
    [applyChange, areaRef],
  );

  const step = (fn: typeof undoStep) => {
    const area = areaRef.current;
    if (area) selectionRef.current = { start: area.selectionStart, end: area.selectionEnd };
    const r = fn(historyRef.current, snapshot());
    if (!r) return;
    setHistory(r.history);
    setCode(r.state.code);
    place({ start: r.state.selectionStart, end: r.state.selectionEnd, margins: CARET_MARGINS, focus: true });
  };
  const undo = useCallback(() => step(undoStep), []);
  const redo = useCallback(() => step(redoStep), []);

  /** Selects a range without changing the text (a find match). */
  const selectRange = useCallback((start: number, end: number, margins: Margins, focus: boolean) => {
    place({ start, end, margins, focus });
  }, []);

  return {
    code,
    codeRef,
    canUndo: history.undo.length > 0,
    canRedo: history.redo.length > 0,
    loadText,
    restorePosition,
    noteSelection,
    typed,
    applyChange,
    insertText,
    undo,
    redo,
    selectRange,
  };
}

export type EditorText = ReturnType<typeof useEditorText>;
