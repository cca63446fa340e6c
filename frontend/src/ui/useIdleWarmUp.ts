import { useEffect } from "react";

const MIN_LENGTH = 5000;
const DELAY_MS = 500;

/**
 * Starts `warm` on a large list half a second after it arrived, so work the
 * first keystroke or sort of that list would need is done in idle slices
 * beforehand. `warm` answers a function that stops it; a new list stops the old run.
 */
export function useIdleWarmUp<T>(list: readonly T[], warm: (list: readonly T[]) => () => void) {
  useEffect(() => {
    if (list.length < MIN_LENGTH) return;
    let stop = () => {};
    const timer = setTimeout(() => (stop = warm(list)), DELAY_MS);
    return () => {
      clearTimeout(timer);
      stop();
    };
    // `warm` is a module function; only a new list starts a new run.
  }, [list]);
}
