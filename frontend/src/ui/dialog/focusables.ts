const TABBABLE = 'a[href], button, input, select, textarea, [tabindex], [contenteditable="true"]';
const FIELD = 'input:not([type="hidden"]), select, textarea';

function usable(el: HTMLElement) {
  if ((el as HTMLButtonElement).disabled || el.closest("[hidden], [inert]")) return false;
  if (el instanceof HTMLInputElement && el.type === "hidden") return false;
  return true;
}

/** The elements Tab visits inside `root`, in document order. */
export function tabbablesIn(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(TABBABLE)).filter((el) => usable(el) && el.tabIndex >= 0);
}

/**
 * Where the focus goes when a dialog opens: an element marked `data-autofocus`,
 * else the first field, else the first control below the title bar, else the
 * first control at all (the close button).
 */
export function initialFocusIn(card: HTMLElement): HTMLElement | null {
  const marked = card.querySelector<HTMLElement>("[data-autofocus]");
  if (marked && usable(marked)) return marked;
  const field = Array.from(card.querySelectorAll<HTMLElement>(FIELD)).find((el) => usable(el) && el.tabIndex >= 0);
  if (field) return field;
  const all = tabbablesIn(card);
  return all.find((el) => !el.closest(".modal-header")) ?? all[0] ?? null;
}
