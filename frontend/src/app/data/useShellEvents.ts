import { useEffect, useRef } from "react";
import { listen, onDragDrop, unlisten, type DragDropPayload, type UnlistenFn } from "../../host/adapter";

interface Handlers {
  onDragDrop: (payload: DragDropPayload) => void;
  onShowBrowser: () => void;
}

/**
 * The shell's own event subscriptions, made once on mount and released on
 * unmount (a registration that completes later is released at once). The
 * handlers are read through a reference, so they always see current state.
 */
export function useShellEvents(handlers: Handlers) {
  const current = useRef(handlers);
  current.current = handlers;
  useEffect(() => {
    const subscriptions: Array<Promise<UnlistenFn>> = [
      onDragDrop((p) => current.current.onDragDrop(p)),
      listen("gc-macro-show-browser", () => current.current.onShowBrowser()),
    ];
    return () => subscriptions.forEach(unlisten);
  }, []);
}
