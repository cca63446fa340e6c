import { useEffect, useRef } from "react";

interface Handlers {
  onSelectAll: () => boolean;
  onDelete: () => void;
  onEscape: () => void;
}

// Inputs one does not type into: a focused row checkbox must not swallow the table's keys.
const NON_TEXT_INPUTS = new Set(["checkbox", "radio", "button", "submit", "reset", "range", "color", "file", "image", "hidden"]);

/** Whether a key press goes to something the user types into (text inputs, text areas, editable content). */
export function isTextEntry(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target instanceof HTMLInputElement) return !NON_TEXT_INPUTS.has(target.type);
  return target.tagName === "TEXTAREA" || target.isContentEditable === true;
}

/** A modal dialog is up: its keys are its own (Escape closing a bulk dialog must not clear the checked caches it acts on). */
const modalOpen = () => document.querySelector('[aria-modal="true"]') !== null;

/** Ctrl/Cmd+A, Delete and Escape on the whole window while the table is shown; typing in fields and open dialogs are left alone. */
export function useTableKeys(handlers: Handlers) {
  const latest = useRef(handlers);
  latest.current = handlers;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (isTextEntry(e.target) || modalOpen()) return;
      if ((e.ctrlKey || e.metaKey) && (e.key === "a" || e.key === "A")) {
        if (latest.current.onSelectAll()) e.preventDefault();
      } else if (e.key === "Delete") latest.current.onDelete();
      else if (e.key === "Escape") latest.current.onEscape();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
