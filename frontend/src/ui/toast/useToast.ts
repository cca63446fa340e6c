import { useCallback, useEffect, useRef, useState } from "react";
import { reportFrontendError } from "../../errors/reportFrontendError";

export type ToastKind = "success" | "error" | "warning" | "info";

export interface ToastMessage {
  id: number;
  kind: ToastKind;
  text: string;
}

export const TOAST_DURATION_MS = 4500;

/** One toast at a time; a new one replaces the old and each removes itself after 4.5 s. */
export function useToast() {
  const [toast, setToast] = useState<ToastMessage | null>(null);
  const timers = useRef<number[]>([]);

  useEffect(() => () => timers.current.forEach((t) => window.clearTimeout(t)), []);

  const showToast = useCallback((kind: ToastKind, text: string) => {
    if (kind === "error") reportFrontendError("ui.toast", text);
    const id = Date.now();
    setToast({ id, kind, text });
    timers.current.push(
      window.setTimeout(() => setToast((current) => (current && current.id === id ? null : current)), TOAST_DURATION_MS),
    );
  }, []);

  const dismissToast = useCallback(() => setToast(null), []);

  return { toast, showToast, dismissToast };
}
