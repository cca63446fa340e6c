// The editor's undo and redo stacks as plain values, so the grouping of typed
// changes can be tested with a fake clock.

export interface Snapshot {
  code: string;
  selectionStart: number;
  selectionEnd: number;
}

export interface UndoHistory {
  undo: Snapshot[];
  redo: Snapshot[];
  /** Time of the last typed change; null after a change of the editor's own. */
  lastTypedAt: number | null;
}

export const MAX_SNAPSHOTS = 200;
export const TYPING_GROUP_MS = 500;

export const emptyHistory = (): UndoHistory => ({ undo: [], redo: [], lastTypedAt: null });

function capped(stack: Snapshot[]): Snapshot[] {
  return stack.length > MAX_SNAPSHOTS ? stack.slice(stack.length - MAX_SNAPSHOTS) : stack;
}

function pushSnapshot(history: UndoHistory, before: Snapshot): UndoHistory {
  const top = history.undo[history.undo.length - 1];
  if (top && top.code === before.code) return history;
  return { ...history, undo: capped([...history.undo, before]), redo: [] };
}

/**
 * A change typed by the user. It starts a new undo step after a pause, a
 * paste, cut or deleted selection, or a line break; otherwise it joins the
 * step before it.
 */
export function recordTypedChange(
  history: UndoHistory,
  before: Snapshot,
  after: Snapshot,
  now: number,
): UndoHistory {
  const lengthJump = Math.abs(after.code.length - before.code.length) > 1;
  const insertedLineBreak =
    after.code.length > before.code.length && after.code.slice(0, after.selectionStart).endsWith("\n");
  const paused = history.lastTypedAt === null || now - history.lastTypedAt > TYPING_GROUP_MS;
  const next =
    history.undo.length === 0 || paused || lengthJump || insertedLineBreak
      ? pushSnapshot(history, before)
      : history.redo.length > 0
        ? { ...history, redo: [] }
        : history;
  return { ...next, lastTypedAt: now };
}

/** A change made by the editor itself (snippet, Tab, replace): always its own step. */
export function recordEditorChange(history: UndoHistory, before: Snapshot): UndoHistory {
  return { ...pushSnapshot(history, before), lastTypedAt: null };
}

function clampTo(snapshot: Snapshot): Snapshot {
  const max = snapshot.code.length;
  return {
    code: snapshot.code,
    selectionStart: Math.min(snapshot.selectionStart, max),
    selectionEnd: Math.min(snapshot.selectionEnd, max),
  };
}

/** Undo: the state to restore and the new history, or null when there is nothing to undo. */
export function undoStep(history: UndoHistory, current: Snapshot): { history: UndoHistory; state: Snapshot } | null {
  const state = history.undo[history.undo.length - 1];
  if (!state) return null;
  return {
    history: { undo: history.undo.slice(0, -1), redo: capped([...history.redo, current]), lastTypedAt: null },
    state: clampTo(state),
  };
}

export function redoStep(history: UndoHistory, current: Snapshot): { history: UndoHistory; state: Snapshot } | null {
  const state = history.redo[history.redo.length - 1];
  if (!state) return null;
  return {
    history: { undo: capped([...history.undo, current]), redo: history.redo.slice(0, -1), lastTypedAt: null },
    state: clampTo(state),
  };
}
