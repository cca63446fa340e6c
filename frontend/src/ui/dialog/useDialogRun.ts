import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../../host/errorText";

export interface RunOptions {
  /** Close the dialog when the work succeeded. */
  close?: boolean;
  /** Stay busy after success: what follows (the program ending for an installer) needs no second start. */
  staysBusy?: boolean;
}

/**
 * A dialog's run: one piece of work at a time, `busy` while it runs (the frame
 * then refuses closing), its failure as `error` text, and closing on success
 * when asked. A second start while one runs is ignored.
 */
export function useDialogRun(onClose?: () => void) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const busyRef = useRef(false);
  const mounted = useRef(true);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const run = useCallback(async <T,>(work: () => Promise<T>, options: RunOptions = {}): Promise<{ ok: true; value: T } | { ok: false }> => {
    if (busyRef.current) return { ok: false };
    busyRef.current = true;
    setBusy(true);
    setError(null);
    try {
      const value = await work();
      if (options.staysBusy) return { ok: true, value };
      busyRef.current = false;
      if (mounted.current) setBusy(false);
      if (options.close) closeRef.current?.();
      return { ok: true, value };
    } catch (e) {
      busyRef.current = false;
      if (mounted.current) {
        setBusy(false);
        setError(errorText(e));
      }
      return { ok: false };
    }
  }, []);

  return { busy, error, setError, run, busyRef };
}
