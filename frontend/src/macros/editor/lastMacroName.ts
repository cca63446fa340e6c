// "srvn:lastMacroName": the macro opened last. Storage failures are ignored.

export const LAST_MACRO_KEY = "srvn:lastMacroName";

/** The web view's local storage, or a stand-in that keeps nothing when it cannot be reached. */
export function editorStorage(): Storage {
  try {
    return window.localStorage;
  } catch {
    return {
      length: 0,
      clear: () => undefined,
      getItem: () => null,
      key: () => null,
      removeItem: () => undefined,
      setItem: () => undefined,
    };
  }
}

export function readLastMacroName(): string | null {
  try {
    return editorStorage().getItem(LAST_MACRO_KEY);
  } catch {
    return null;
  }
}

export function writeLastMacroName(name: string | null): void {
  try {
    if (name === null) editorStorage().removeItem(LAST_MACRO_KEY);
    else editorStorage().setItem(LAST_MACRO_KEY, name);
  } catch {
    // Remembering the last macro is a convenience only.
  }
}
