import { useCallback, useEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from "react";
import { withColumnDropped, withColumnWidth, withoutColumnWidth, type ColumnPrefs } from "./columnPrefs";
import { columnWidth } from "./columnPrefs";

export interface DropTarget {
  id: string;
  side: "before" | "after";
}

export interface DragState {
  colId: string;
  x: number;
  y: number;
}

const DRAG_THRESHOLD = 6;
/**
 * The click that ends a resize or drag is not a sort. The mark waits for that
 * click this long at most: a gesture released outside its header has none.
 */
export const CLICK_GUARD_MS = 250;

/** The drop target for pointer x over header cells in display order (left edge, right edge, middle). */
export function dropTargetAt(x: number, cells: Array<{ id: string; left: number; right: number }>, dragged: string): DropTarget | null {
  if (cells.length === 0) return null;
  let target: DropTarget;
  if (x < cells[0].left) target = { id: cells[0].id, side: "before" };
  else if (x >= cells[cells.length - 1].right) target = { id: cells[cells.length - 1].id, side: "after" };
  else {
    const cell = cells.find((c) => x >= c.left && x < c.right) ?? cells[cells.length - 1];
    target = { id: cell.id, side: x < (cell.left + cell.right) / 2 ? "before" : "after" };
  }
  return target.id === dragged ? null : target;
}

function setBodyClass(name: string, on: boolean) {
  document.body.classList.toggle(name, on);
}

/**
 * Resizing a column by its handle and moving it by dragging its header. Both
 * change the preferences live and save once when the button is released.
 */
export function useHeaderDrag(
  prefs: ColumnPrefs,
  preview: (p: ColumnPrefs) => void,
  commit: (next: ColumnPrefs, savedBefore?: ColumnPrefs) => void,
  headerCells: () => Array<{ id: string; left: number; right: number }>,
) {
  const [resizingId, setResizingId] = useState<string | null>(null);
  const [dragging, setDragging] = useState<DragState | null>(null);
  const [dropTarget, setDropTarget] = useState<DropTarget | null>(null);
  // Set when a gesture ends, taken by the click that follows. A mark rather
  // than a time window: on a busy machine rendering the dropped column can
  // take longer than any window between the release and its click.
  const clickEndsGesture = useRef(false);
  const guardTimer = useRef<number | undefined>(undefined);
  const prefsRef = useRef(prefs);
  prefsRef.current = prefs;
  const cleanup = useRef<(() => void) | null>(null);

  useEffect(() => () => {
    cleanup.current?.();
    window.clearTimeout(guardTimer.current);
  }, []);

  const markGestureEnd = () => {
    clickEndsGesture.current = true;
    window.clearTimeout(guardTimer.current);
    guardTimer.current = window.setTimeout(() => {
      clickEndsGesture.current = false;
    }, CLICK_GUARD_MS);
  };

  const listen = (move: (e: MouseEvent) => void, up: (e: MouseEvent) => void) => {
    const end = (e: MouseEvent) => {
      cleanup.current?.();
      up(e);
    };
    window.addEventListener("mousemove", move);
    window.addEventListener("mouseup", end);
    cleanup.current = () => {
      window.removeEventListener("mousemove", move);
      window.removeEventListener("mouseup", end);
      cleanup.current = null;
    };
  };

  const startResize = useCallback((e: ReactMouseEvent, id: string) => {
    if (e.button !== 0) return;
    e.preventDefault();
    e.stopPropagation();
    const before = prefsRef.current;
    const startX = e.clientX;
    const startWidth = columnWidth(before, id);
    setResizingId(id);
    setBodyClass("col-resizing", true);
    listen(
      (m) => preview(withColumnWidth(prefsRef.current, id, startWidth + (m.clientX - startX))),
      () => {
        markGestureEnd();
        setResizingId(null);
        setBodyClass("col-resizing", false);
        commit(prefsRef.current, before);
      },
    );
  }, [preview, commit]);

  const resetWidth = useCallback((id: string) => commit(withoutColumnWidth(prefsRef.current, id)), [commit]);

  const startWatch = useCallback((e: ReactMouseEvent, id: string) => {
    if (e.button !== 0 || resizingId !== null) return;
    const startX = e.clientX;
    let active = false;
    let target: DropTarget | null = null;
    listen(
      (m) => {
        if (!active && Math.abs(m.clientX - startX) < DRAG_THRESHOLD) return;
        if (!active) {
          active = true;
          setBodyClass("col-dragging", true);
        }
        target = dropTargetAt(m.clientX, headerCells(), id);
        setDragging({ colId: id, x: m.clientX, y: m.clientY });
        setDropTarget(target);
      },
      () => {
        if (!active) return; // no drag: the click that follows sorts
        markGestureEnd();
        setBodyClass("col-dragging", false);
        setDragging(null);
        setDropTarget(null);
        if (target) commit(withColumnDropped(prefsRef.current, id, target.id, target.side));
      },
    );
  }, [resizingId, headerCells, commit]);

  const clickAllowed = useCallback(() => {
    if (!clickEndsGesture.current) return true;
    clickEndsGesture.current = false;
    return false;
  }, []);

  return { resizingId, dragging, dropTarget, startResize, resetWidth, startWatch, clickAllowed };
}
