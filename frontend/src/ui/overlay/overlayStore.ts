import { useEffect, useSyncExternalStore } from "react";

// How many overlays (dialogs, open menus, the macro popup, a file drag) are up right now.
let count = 0;
const listeners = new Set<() => void>();

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => void listeners.delete(listener);
}

function change(by: number) {
  count += by;
  listeners.forEach((l) => l());
}

/** Counts the calling component as an overlay while `active`. */
export function useOverlay(active = true) {
  useEffect(() => {
    if (!active) return;
    change(1);
    return () => change(-1);
  }, [active]);
}

/** True while any overlay is up: a part that draws over the page (the browser's native view) must step aside. */
export function useOverlayOpen(): boolean {
  return useSyncExternalStore(subscribe, () => count > 0);
}
