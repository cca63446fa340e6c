// Where a text position lies in the layered text area, and the scroll offsets
// that bring it into view. The area never wraps, so line and column come from
// the text before the position alone.

const LINE_HEIGHT = 20;
const PADDING_TOP = 12;
const CHAR_WIDTH = 7.8;
const PADDING_LEFT = 14;

export interface Viewport {
  scrollTop: number;
  scrollLeft: number;
  height: number;
  width: number;
}

export interface Margins {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

export const CARET_MARGINS: Margins = { top: 20, bottom: 40, left: 20, right: 60 };
export const MATCH_MARGINS: Margins = { top: 24, bottom: 44, left: 24, right: 60 };

export function positionOf(text: string, offset: number): { x: number; y: number } {
  const before = text.slice(0, offset);
  const lineStart = before.lastIndexOf("\n") + 1;
  let line = 0;
  for (let i = before.indexOf("\n"); i !== -1; i = before.indexOf("\n", i + 1)) line++;
  return { x: (offset - lineStart) * CHAR_WIDTH + PADDING_LEFT, y: line * LINE_HEIGHT + PADDING_TOP };
}

/** The new scroll offsets, or the old ones where the position is already in view. */
export function scrollToShow(
  text: string,
  offset: number,
  view: Viewport,
  margins: Margins,
): { scrollTop: number; scrollLeft: number } {
  const { x, y } = positionOf(text, offset);
  let { scrollTop, scrollLeft } = view;
  if (y < view.scrollTop + margins.top || y > view.scrollTop + view.height - margins.bottom) {
    scrollTop = Math.max(0, y - view.height / 2 + 10);
  }
  if (x < view.scrollLeft + margins.left || x > view.scrollLeft + view.width - margins.right) {
    scrollLeft = Math.max(0, x - view.width / 3);
  }
  return { scrollTop, scrollLeft };
}
