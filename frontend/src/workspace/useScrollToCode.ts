import { useEffect, useRef, type RefObject } from "react";
import { HEADER_HEIGHT, DEFAULT_VIEWPORT, scrollToOffset } from "./virtualWindow";
import type { RowIndex } from "./selection";

interface Options {
  scrollToCode: string | null;
  loaded: boolean;
  loading: boolean;
  cacheCount: number;
  rows: RowIndex;
  viewportHeight: number;
  scrollRef: RefObject<HTMLDivElement | null>;
  onFound: (code: string) => void;
  onScrolled: (offset: number, code: string) => void;
  onClear: () => void;
}

/** Scrolls a requested cache into the middle of the table, then corrects by the measured row once. */
export function useScrollToCode(o: Options) {
  const latest = useRef(o);
  latest.current = o;
  const { scrollToCode, loaded, loading, cacheCount, rows } = o;

  useEffect(() => {
    const { scrollRef, viewportHeight, onFound, onScrolled, onClear } = latest.current;
    if (!scrollToCode || !loaded) return;
    const el = scrollRef.current;
    if (!el) {
      if (!loading && cacheCount === 0) onClear();
      return;
    }
    onFound(scrollToCode);
    const position = rows.positionOf(scrollToCode);
    if (position === undefined) {
      onClear();
      return;
    }
    const header = el.querySelector("thead")?.getBoundingClientRect().height || HEADER_HEIGHT;
    const offset = scrollToOffset(position, rows.length, el.clientHeight || viewportHeight || DEFAULT_VIEWPORT, header);
    el.scrollTop = offset;
    onScrolled(offset, scrollToCode);
    const frame = requestAnimationFrame(() => {
      const row = [...el.querySelectorAll<HTMLElement>("tr[data-gc-code]")].find((r) => r.dataset.gcCode === scrollToCode);
      if (row && row.getBoundingClientRect().height > 0) {
        const box = el.getBoundingClientRect();
        const r = row.getBoundingClientRect();
        const diff = r.top + r.height / 2 - (box.top + header + (box.bottom - box.top - header) / 2);
        if (Math.abs(diff) > 1) {
          el.scrollTop = Math.max(0, Math.round(el.scrollTop + diff));
          onScrolled(el.scrollTop, scrollToCode);
        }
      }
      latest.current.onClear();
    });
    return () => cancelAnimationFrame(frame);
  }, [scrollToCode, loaded, loading, cacheCount, rows]);
}
