// Caret, selection and scroll of each macro, kept across starts in local
// storage. Storage failures are ignored: a lost position only costs a scroll.

export interface EditorPosition {
  selectionStart: number;
  selectionEnd: number;
  scrollTop: number;
  scrollLeft: number;
}

export const EDITOR_STATE_KEY = "srvn:macroEditorState";
export const MAX_REMEMBERED_MACROS = 60;

type PositionMap = Record<string, EditorPosition>;

function isPosition(value: unknown): value is EditorPosition {
  if (typeof value !== "object" || value === null) return false;
  const v = value as Record<string, unknown>;
  return ["selectionStart", "selectionEnd", "scrollTop", "scrollLeft"].every(
    (key) => typeof v[key] === "number" && Number.isFinite(v[key]),
  );
}

function readAll(storage: Storage): PositionMap {
  try {
    const parsed: unknown = JSON.parse(storage.getItem(EDITOR_STATE_KEY) ?? "{}");
    return typeof parsed === "object" && parsed !== null && !Array.isArray(parsed) ? (parsed as PositionMap) : {};
  } catch {
    return {};
  }
}

function writeAll(storage: Storage, map: PositionMap): void {
  try {
    storage.setItem(EDITOR_STATE_KEY, JSON.stringify(map));
  } catch {
    /* ignored: see above */
  }
}

export function readPosition(storage: Storage, name: string): EditorPosition | null {
  const entry = readAll(storage)[name];
  return isPosition(entry) ? entry : null;
}

export function storePosition(storage: Storage, name: string, position: EditorPosition): void {
  if (name === "") return;
  const map = readAll(storage);
  map[name] = {
    selectionStart: Math.max(0, Math.floor(position.selectionStart)),
    selectionEnd: Math.max(0, Math.floor(position.selectionEnd)),
    scrollTop: Math.max(0, Math.round(position.scrollTop)),
    scrollLeft: Math.max(0, Math.round(position.scrollLeft)),
  };
  // Object keys keep insertion order, and updating a key keeps its place, so
  // the first key is the one inserted first.
  const names = Object.keys(map);
  for (const old of names.slice(0, Math.max(0, names.length - MAX_REMEMBERED_MACROS))) delete map[old];
  writeAll(storage, map);
}

export function dropPosition(storage: Storage, name: string): void {
  const map = readAll(storage);
  if (!(name in map)) return;
  delete map[name];
  writeAll(storage, map);
}

/** After a rename the position follows the macro to its new name. */
export function movePosition(storage: Storage, from: string, to: string): void {
  const position = readPosition(storage, from);
  dropPosition(storage, from);
  if (position) storePosition(storage, to, position);
}

/** A stored position fitted to the text it is restored into. */
export function clampPosition(position: EditorPosition, textLength: number): EditorPosition {
  return {
    ...position,
    selectionStart: Math.min(position.selectionStart, textLength),
    selectionEnd: Math.min(position.selectionEnd, textLength),
  };
}
