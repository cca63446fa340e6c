import { useEffect, useRef } from "react";

interface Handlers {
  onSelectAll: () => boolean;
  onDelete: () => void;
  onEscape: () => void;
}

function fromEditable(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  const tag = target.tagName;
  return tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT" || target.isContentEditable;
}

/** A modal dialog is up: its keys are its own (Escape closing a bulk dialog must not clear the checked caches it acts on). */
const modalOpen = () => document.querySelector('[aria-modal="true"]') !== null;

/** Ctrl/Cmd+A, Delete and Escape on the whole window while the table is shown; typing in fields and open dialogs are left alone. */
export function useTableKeys(handlers: Handlers) {
  const latest = useRef(handlers);
  latest.current = handlers;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (fromEditable(e.target) || modalOpen()) return;
      if ((e.ctrlKey || e.metaKey) && (e.key === "a" || e.key === "A")) {
        if (latest.current.onSelectAll()) e.preventDefault();
      } else if (e.key === "Delete") latest.current.onDelete();
      else if (e.key === "Escape") latest.current.onEscape();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
