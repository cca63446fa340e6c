import { useCallback, useEffect, useLayoutEffect, useRef, type RefObject } from "react";
import { invoke } from "../../host/adapter";
import { errorText } from "../../host/errorText";
import { nativeViewSync } from "../../ui/overlay/nativeCover";
import { watchPlacement } from "./watchPlacement";

/** The top offset the back end gets when there is no chrome to measure (and when the panel goes away). */
export const FALLBACK_TOP_OFFSET = 116;

/** Where the tab view begins: the chrome's bottom edge in the window, up to the next whole pixel. */
export function chromeBottom(chrome: Element | null): number {
  return chrome ? Math.ceil(chrome.getBoundingClientRect().bottom) : FALLBACK_TOP_OFFSET;
}

interface LayoutInputs {
  chromeRef: RefObject<HTMLElement | null>;
  overlayOpen: boolean;
  /** What changes the chrome's height besides its content's size: the notice and the banners. */
  noticeId: number | null;
  pgcActive: boolean;
  labsActive: boolean;
  pqActive: boolean;
  onErrorNotice: (text: string) => void;
}

/**
 * Keeps the native tab view laid exactly below the chrome: one `gc_browser_sync` per animation frame
 * after any change that can move the chrome's bottom or cover the view, measured when the frame comes,
 * and a hidden browser once the panel goes away.
 */
export function useBrowserLayoutSync(inputs: LayoutInputs): void {
  const { chromeRef, overlayOpen } = inputs;
  const overlayOpenNow = useRef(overlayOpen);
  overlayOpenNow.current = overlayOpen;
  const noticeError = useRef(inputs.onErrorNotice);
  noticeError.current = inputs.onErrorNotice;
  const frame = useRef<number | null>(null);

  const cancelFrame = useCallback(() => {
    if (frame.current !== null) cancelAnimationFrame(frame.current);
    frame.current = null;
  }, []);

  const scheduleSync = useCallback(() => {
    cancelFrame();
    frame.current = requestAnimationFrame(() => {
      frame.current = null;
      const visible = !overlayOpenNow.current;
      const answered = nativeViewSync(visible);
      invoke("gc_browser_sync", { visible, topOffset: chromeBottom(chromeRef.current) }).then(answered, (e: unknown) => {
        answered();
        if (visible) noticeError.current(errorText(e));
      });
    });
  }, [cancelFrame, chromeRef]);

  // Before the browser paints: an overlay that just opened is hidden by the frame that shows it (and is
  // drawn only once the back end has answered, see nativeCover).
  useLayoutEffect(scheduleSync, [scheduleSync, overlayOpen, inputs.noticeId, inputs.pgcActive, inputs.labsActive, inputs.pqActive]);

  useEffect(() => {
    const stopWatching = watchPlacement(chromeRef.current, scheduleSync);
    return () => {
      stopWatching();
      cancelFrame();
      const answered = nativeViewSync(false);
      invoke("gc_browser_sync", { visible: false, topOffset: FALLBACK_TOP_OFFSET }).then(
        () => {
          answered();
          requestAnimationFrame(() => window.dispatchEvent(new Event("resize")));
        },
        answered,
      );
    };
  }, [chromeRef, scheduleSync, cancelFrame]);
}
