import { useEffect, useRef } from "react";
import { listen, unlisten } from "../../host/adapter";

/**
 * Listens to a back-end event while `open`. The listener goes when the dialog
 * closes; a payload or a registration that arrives after that is dropped (a
 * late registration is undone at once); a failed registration is ignored.
 */
export function useHostEventWhileOpen<T>(open: boolean, event: string, onPayload: (payload: T) => void) {
  const handler = useRef(onPayload);
  handler.current = onPayload;
  useEffect(() => {
    if (!open) return;
    let closed = false;
    const pending = listen<T>(event, (e) => {
      if (!closed) handler.current(e.payload);
    });
    return () => {
      closed = true;
      unlisten(pending);
    };
  }, [open, event]);
}
