import { useCallback, useEffect, useRef, useState } from "react";

/**
 * A value that clears itself `lifetimeMs` after it was last set. Setting it
 * again restarts the time, so an earlier value's timer never clears a later one.
 */
export function useExpiringValue<T>(lifetimeMs: number) {
  const [value, setValue] = useState<T | null>(null);
  const timer = useRef<number | null>(null);

  const stopTimer = () => {
    if (timer.current !== null) window.clearTimeout(timer.current);
    timer.current = null;
  };
  useEffect(() => stopTimer, []);

  const set = useCallback(
    (next: T | null) => {
      stopTimer();
      setValue(next);
      if (next === null) return;
      timer.current = window.setTimeout(() => {
        timer.current = null;
        setValue(null);
      }, lifetimeMs);
    },
    [lifetimeMs],
  );

  return [value, set] as const;
}
