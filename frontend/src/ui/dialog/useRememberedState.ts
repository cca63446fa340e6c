import { useEffect, useState, type Dispatch, type SetStateAction } from "react";

// What dialogs keep between their openings, for the session: a dialog is mounted only while open.
const memory = new Map<string, unknown>();

/** State that survives the dialog's closing: it starts at the value it had when last closed. */
export function useRememberedState<T>(key: string, initial: T | (() => T)): [T, Dispatch<SetStateAction<T>>] {
  const [value, setValue] = useState<T>(() => (memory.has(key) ? (memory.get(key) as T) : initial instanceof Function ? initial() : initial));
  useEffect(() => {
    memory.set(key, value);
  }, [key, value]);
  return [value, setValue];
}

/** Forgets every dialog's kept state, as a new session would (tests start from it). */
export function forgetRememberedState() {
  memory.clear();
}
