// The arithmetic of the virtualised table: which rows are rendered for a
// scroll offset, the spacers around them, and the offsets of scrolling.

export const ROW_HEIGHT = 33;
export const HEADER_HEIGHT = 34;
export const OVERSCAN_ROWS = 15;
export const DEFAULT_VIEWPORT = 600;

export interface VirtualWindow {
  first: number;
  end: number;
  topSpacer: number;
  bottomSpacer: number;
}

export function virtualWindow(scrollTop: number, viewportHeight: number, rowCount: number): VirtualWindow {
  const viewport = viewportHeight || DEFAULT_VIEWPORT;
  const first = Math.min(rowCount, Math.max(0, Math.floor(scrollTop / ROW_HEIGHT) - OVERSCAN_ROWS));
  const count = Math.ceil(viewport / ROW_HEIGHT) + 2 * OVERSCAN_ROWS;
  const end = Math.min(rowCount, first + count);
  return { first, end, topSpacer: first * ROW_HEIGHT, bottomSpacer: (rowCount - end) * ROW_HEIGHT };
}

/** The offset to use when the list shrank below it by more than a row, else null. */
export function clampedOffset(scrollTop: number, viewportHeight: number, rowCount: number): number | null {
  const max = Math.max(0, rowCount * ROW_HEIGHT - viewportHeight);
  return scrollTop > max + ROW_HEIGHT ? max : null;
}

/** The offset that centres the row at `position` in the part below the header. */
export function scrollToOffset(position: number, rowCount: number, clientHeight: number, headerHeight: number): number {
  const view = Math.max(ROW_HEIGHT, clientHeight - headerHeight);
  const wanted = Math.max(0, Math.round(position * ROW_HEIGHT - view / 2 + ROW_HEIGHT / 2));
  return Math.min(Math.max(0, rowCount * ROW_HEIGHT - view), wanted);
}

/** A floating menu kept inside the window with an 8 px margin. */
export function menuPosition(x: number, y: number, width: number, height: number, winWidth: number, winHeight: number): { x: number; y: number } {
  return {
    x: Math.max(8, Math.min(x, winWidth - width - 8)),
    y: Math.max(8, Math.min(y, winHeight - height - 8)),
  };
}
