// The find and replace bar's state: texts, options, the matches of the text
// and the current one, and the moves between them.
import { useCallback, useEffect, useMemo, useRef, useState, type RefObject } from "react";
import type { UiTextTable } from "../../i18n/uiTexts";
import type { ToastKind } from "../../ui/toast/useToast";
import { findMatches, findTextFromSelection, matchIndexFrom, replaceMatches, replacementFor, type FindOptions } from "./findMatches";
import { MATCH_MARGINS } from "./scrollIntoView";
import { keepInView, type EditorText } from "./useEditorText";

interface Options {
  text: EditorText;
  areaRef: RefObject<HTMLTextAreaElement | null>;
  findInputRef: RefObject<HTMLInputElement | null>;
  replaceInputRef: RefObject<HTMLInputElement | null>;
  t: UiTextTable;
  onToast: (kind: ToastKind, text: string) => void;
}

export function useFindBar(o: Options) {
  const { text, areaRef, findInputRef, replaceInputRef } = o;
  const [open, setOpen] = useState(false);
  const [replaceOpen, setReplaceOpen] = useState(false);
  const [query, setQuery] = useState("");
  const [replace, setReplace] = useState("");
  const [options, setOptions] = useState<FindOptions>({ matchCase: false, wholeWord: false, regex: false });
  const [current, setCurrent] = useState(0);
  const opts = useRef(o);
  opts.current = o;

  const result = useMemo(
    () => (open ? findMatches(text.code, query, options) : { matches: [], error: null }),
    [open, text.code, query, options],
  );
  const { matches } = result;
  const index = matches.length === 0 ? 0 : Math.min(current, matches.length - 1);

  const showMatch = useCallback((i: number) => {
    const m = result.matches[i];
    const area = areaRef.current;
    if (!m || !area) return;
    keepInView(area, m.start, MATCH_MARGINS);
    area.dispatchEvent(new Event("scroll"));
  }, [result, areaRef]);

  // Opening, a new find text or option: the first match at or behind the caret.
  const searchChanged = useRef(false);
  useEffect(() => {
    searchChanged.current = true;
  }, [open, query, options]);
  useEffect(() => {
    if (!searchChanged.current || !open) return;
    searchChanged.current = false;
    const i = matchIndexFrom(result.matches, areaRef.current?.selectionStart ?? 0);
    setCurrent(i);
    showMatch(i);
  }, [result, open, areaRef, showMatch]);

  const openBar = useCallback(
    (withReplace: boolean) => {
      const area = areaRef.current;
      let taken: string | null = null;
      if (area && document.activeElement === area) {
        taken = findTextFromSelection(area.value.slice(area.selectionStart, area.selectionEnd));
        if (taken !== null) setQuery(taken);
      }
      const findText = taken ?? query;
      setOpen(true);
      if (withReplace) setReplaceOpen(true);
      window.setTimeout(() => {
        const target = withReplace && taken === null && findText !== "" ? replaceInputRef.current : findInputRef.current;
        target?.focus();
        target?.select();
      }, 0);
    },
    [areaRef, query, findInputRef, replaceInputRef],
  );

  const closeBar = useCallback(() => {
    const m = result.matches[index];
    setOpen(false);
    if (m) text.selectRange(m.start, m.end, MATCH_MARGINS, true);
    else areaRef.current?.focus();
  }, [result, index, text, areaRef]);

  const toggleReplace = useCallback(() => {
    setReplaceOpen((was) => {
      if (!was) window.setTimeout(() => replaceInputRef.current?.focus(), 0);
      return !was;
    });
  }, [replaceInputRef]);

  const move = useCallback(
    (delta: number) => {
      const n = result.matches.length;
      if (n === 0) return;
      const i = (index + delta + n) % n;
      setCurrent(i);
      showMatch(i);
    },
    [result, index, showMatch],
  );

  const canReplace = matches.length > 0 && result.error === null;

  const replaceCurrent = useCallback(() => {
    const m = result.matches[index];
    if (!m || result.error !== null) return;
    const insert = replacementFor(m, query, replace, options);
    const next = text.codeRef.current.slice(0, m.start) + insert + text.codeRef.current.slice(m.end);
    const behind = m.start + insert.length;
    text.applyChange(next, behind, behind, MATCH_MARGINS, false);
    const again = findMatches(next, query, options).matches;
    const i = again.length === 0 ? 0 : matchIndexFrom(again, behind);
    setCurrent(i);
    window.setTimeout(() => {
      const area = areaRef.current;
      const target = again[i];
      if (area && target) keepInView(area, target.start, MATCH_MARGINS);
    }, 0);
  }, [result, index, query, replace, options, text, areaRef]);

  const replaceAll = useCallback(() => {
    if (result.matches.length === 0 || result.error !== null) return;
    const count = result.matches.length;
    const next = replaceMatches(text.codeRef.current, result.matches, query, replace, options);
    const caret = areaRef.current?.selectionStart ?? 0;
    text.applyChange(next, Math.min(caret, next.length), Math.min(caret, next.length), MATCH_MARGINS, false);
    setCurrent(0);
    opts.current.onToast("success", opts.current.t.macroReplacedAllToast(count));
  }, [result, query, replace, options, text, areaRef]);

  return {
    open,
    replaceOpen,
    query,
    setQuery,
    replace,
    setReplace,
    options,
    setOptions,
    matches,
    error: result.error,
    index,
    canReplace,
    openBar,
    closeBar,
    toggleReplace,
    next: () => move(1),
    previous: () => move(-1),
    replaceCurrent,
    replaceAll,
  };
}

export type FindBarState = ReturnType<typeof useFindBar>;
