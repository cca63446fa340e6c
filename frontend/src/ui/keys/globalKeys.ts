/** What the window's key-down listener does with one key press. */
export type GlobalKeyAction = "search" | "suppress" | "pass";

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

const BLOCKED_WITH_MOD = new Set(["r", "p", "s", "u"]);
const BLOCKED_WITH_MOD_SHIFT = new Set(["i", "j", "c"]);

/** Mod+F is the search; reload, print, save, source, history and developer keys do nothing. */
export function globalKeyAction(e: KeyPress): GlobalKeyAction {
  const key = e.key.toLowerCase();
  const mod = e.ctrlKey || e.metaKey;
  if (mod && !e.shiftKey && !e.altKey && key === "f") return "search";
  if (e.key === "F5" || e.key === "F12") return "suppress";
  if (e.altKey && (e.key === "ArrowLeft" || e.key === "ArrowRight")) return "suppress";
  if (mod && BLOCKED_WITH_MOD.has(key)) return "suppress";
  if (mod && e.shiftKey && BLOCKED_WITH_MOD_SHIFT.has(key)) return "suppress";
  return "pass";
}

/** The page's own context menu stays only on text fields and editable content. */
export function keepsNativeContextMenu(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.tagName === "INPUT" || target.tagName === "TEXTAREA" || target.isContentEditable === true;
}
