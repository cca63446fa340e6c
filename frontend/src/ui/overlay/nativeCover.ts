// While the built-in browser's tab is shown, a native view lies over the page below the browser's chrome:
// whatever the interface draws there is drawn under it. An overlay that opens then (a dialog, a menu, a file
// dragged over the window) asks the back end to take the tab away, and until that is answered it is drawn
// transparent, so that no frame shows it half covered by the tab. A hide that is not answered within
// COVER_HOLD_LIMIT_MS holds the overlays back no longer.

/** Marks an overlay's outermost element: drawn transparent while the native tab may still lie over it. */
export const OVERLAY_ROOT = { "data-overlay": "" } as const;

/** Set on the document element while the native tab may lie over the page. */
export const NATIVE_VIEW_SHOWN = "data-native-view-shown";
export const COVER_HOLD_LIMIT_MS = 500;

// Each showing of the tab starts a generation: a late answer to an older hide changes nothing.
let generation = 0;
let limit: ReturnType<typeof setTimeout> | null = null;

function stopLimit() {
  if (limit !== null) clearTimeout(limit);
  limit = null;
}

function uncover(of: number) {
  if (of !== generation) return;
  stopLimit();
  document.documentElement.removeAttribute(NATIVE_VIEW_SHOWN);
}

/**
 * A layout sync is sent that shows the tab over the page (`visible`) or takes it away; answers what to call
 * once the back end has answered it, or failed.
 */
export function nativeViewSync(visible: boolean): () => void {
  if (visible) {
    generation += 1;
    stopLimit();
    document.documentElement.setAttribute(NATIVE_VIEW_SHOWN, "");
    return () => undefined;
  }
  const of = generation;
  if (!document.documentElement.hasAttribute(NATIVE_VIEW_SHOWN)) return () => undefined;
  if (limit === null) limit = setTimeout(() => uncover(of), COVER_HOLD_LIMIT_MS);
  return () => uncover(of);
}
