// Performance marks for the time from a keystroke to the repainted layers,
// read by the end-to-end benchmark. Missing timing support costs nothing.

export const KEYSTROKE_MEASURE = "macro-keystroke";
/** Up to the rendered layers, before the frame: the share of the interface's own work. */
export const KEYSTROKE_RENDER_MEASURE = "macro-keystroke-render";
const INPUT_MARK = "macro-input";

export function markKeystroke(): void {
  try {
    performance.mark(INPUT_MARK);
  } catch {
    // no timing support
  }
}

/** After the layers were rendered: measures up to the next frame, once per keystroke. */
export function measureRepaint(): void {
  try {
    if (performance.getEntriesByName(INPUT_MARK, "mark").length === 0) return;
    performance.measure(KEYSTROKE_RENDER_MEASURE, INPUT_MARK);
    requestAnimationFrame(() => {
      try {
        performance.measure(KEYSTROKE_MEASURE, INPUT_MARK);
        performance.clearMarks(INPUT_MARK);
      } catch {
        // no timing support
      }
    });
  } catch {
    // no timing support
  }
}
