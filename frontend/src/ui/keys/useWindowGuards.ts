import { useEffect, useRef } from "react";
import { globalKeyAction, keepsNativeContextMenu } from "./globalKeys";

export const SEARCH_INPUT_ID = "cache-search-input";

interface Options {
  /** True while the macros tab is shown: its editor keeps Mod+F. */
  macrosActive: boolean;
  onShowCaches: () => void;
}

/** The global keys and the suppressed page context menu of the main window. */
export function useWindowGuards({ macrosActive, onShowCaches }: Options) {
  const current = useRef({ macrosActive, onShowCaches });
  current.current = { macrosActive, onShowCaches };

  useEffect(() => {
    const onKeyDown = (e: KeyboardEvent) => {
      const action = globalKeyAction(e);
      if (action === "pass") return;
      const handledElsewhere = e.defaultPrevented;
      e.preventDefault();
      if (action !== "search" || handledElsewhere || current.current.macrosActive) return;
      current.current.onShowCaches();
      window.setTimeout(() => {
        const input = document.getElementById(SEARCH_INPUT_ID);
        if (input instanceof HTMLInputElement) {
          input.focus();
          input.select();
        }
      }, 0);
    };
    const onContextMenu = (e: MouseEvent) => {
      if (!keepsNativeContextMenu(e.target)) e.preventDefault();
    };
    window.addEventListener("keydown", onKeyDown);
    document.addEventListener("contextmenu", onContextMenu);
    return () => {
      window.removeEventListener("keydown", onKeyDown);
      document.removeEventListener("contextmenu", onContextMenu);
    };
  }, []);
}
