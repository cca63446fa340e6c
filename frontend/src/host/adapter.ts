// The one module that talks to the program around the page. The program's
// shell injects `window.__SORVANE__` into its own windows; everything the
// interface needs from the host goes through the functions below, so tests
// can replace this module as a whole.

import type { CommandAnswer, CommandArgsParam, CommandName } from "./commands";

export interface HostEvent<T = unknown> {
  event: string;
  payload: T;
  /** Label of the window whose page emitted the event, stamped by the program; null for the program's own events. */
  sender?: string | null;
}

export type UnlistenFn = () => void;

interface SorvaneBridge {
  invoke(cmd: string, args?: object): Promise<unknown>;
  listen(event: string, handler: (e: HostEvent) => void): Promise<UnlistenFn>;
  emit(event: string, payload?: unknown): Promise<void> | void;
  emitTo(label: string, event: string, payload?: unknown): Promise<void> | void;
  plugin(name: string, args?: object): Promise<unknown>;
}

declare global {
  interface Window {
    __SORVANE__?: SorvaneBridge;
  }
}

export const NO_HOST_TEXT =
  "Keine Verbindung zum Programm: Die Oberfläche läuft außerhalb von Sorvane.";

function bridge(): SorvaneBridge {
  const b = typeof window === "undefined" ? undefined : window.__SORVANE__;
  if (!b) throw NO_HOST_TEXT;
  return b;
}

/** Runs `call` against the bridge; a missing bridge or a throw becomes a rejection. */
async function withBridge<T>(call: (b: SorvaneBridge) => Promise<unknown> | unknown): Promise<T> {
  return (await call(bridge())) as T;
}

// ---- commands -------------------------------------------------------------

/** Invokes a back-end command of the list in commands.ts; rejects with the German error text. */
export function invoke<N extends CommandName>(cmd: N, ...args: CommandArgsParam<N>): Promise<CommandAnswer<N>> {
  return withBridge<CommandAnswer<N>>((b) => b.invoke(cmd, args[0] ?? {}));
}

// ---- events ---------------------------------------------------------------

export function listen<T = unknown>(
  event: string,
  handler: (e: HostEvent<T>) => void,
): Promise<UnlistenFn> {
  return withBridge<UnlistenFn>((b) => b.listen(event, handler as (e: HostEvent) => void));
}

/**
 * Ends a subscription given as the promise `listen` answered. Safe to call
 * before the subscription is established (it ends as soon as it is) and when
 * the subscription failed.
 */
export function unlisten(pending: Promise<UnlistenFn>): void {
  pending.then(
    (stop) => {
      try {
        stop();
      } catch {
        /* already gone */
      }
    },
    () => undefined,
  );
}

export function emit(event: string, payload?: unknown): Promise<void> {
  return withBridge<void>((b) => b.emit(event, payload));
}

export function emitTo(label: string, event: string, payload?: unknown): Promise<void> {
  return withBridge<void>((b) => b.emitTo(label, event, payload));
}

// ---- native file drop -----------------------------------------------------

export const DRAG_DROP_EVENT = "sorvane://drag-drop";

export interface DragDropPayload {
  type: "enter" | "over" | "drop" | "leave";
  paths: string[];
}

export function onDragDrop(handler: (payload: DragDropPayload) => void): Promise<UnlistenFn> {
  return listen<DragDropPayload>(DRAG_DROP_EVENT, (e) => {
    const p = e.payload;
    handler({ type: p.type, paths: Array.isArray(p.paths) ? p.paths : [] });
  });
}

// ---- dialogs --------------------------------------------------------------

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface FileDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
  multiple?: boolean;
  directory?: boolean;
}

export interface MessageOptions {
  title?: string;
  kind?: "info" | "warning" | "error";
  /** "OkCancel" or "YesNo" make it a question; the answer is then whether OK was chosen. */
  buttons?: "Ok" | "OkCancel" | "YesNo";
  okLabel?: string;
  cancelLabel?: string;
}

export function openDialog(options: FileDialogOptions = {}): Promise<string | string[] | null> {
  return withBridge((b) => b.plugin("dialog|open", { ...options }));
}

export function saveDialog(options: FileDialogOptions = {}): Promise<string | null> {
  return withBridge((b) => b.plugin("dialog|save", { ...options }));
}

/** A native message box; answers true when it was confirmed (always true without a question). */
export function message(text: string, options: MessageOptions = {}): Promise<boolean> {
  return withBridge<unknown>((b) => b.plugin("dialog|message", { message: text, ...options })).then((a) => a === true);
}

// ---- opener ---------------------------------------------------------------

const OPENABLE_SCHEMES = new Set(["http:", "https:", "mailto:", "tel:"]);

export function isOpenableUrl(url: string): boolean {
  try {
    return OPENABLE_SCHEMES.has(new URL(url).protocol);
  } catch {
    return false;
  }
}

/** Opens a web, mail or telephone address with the system; other schemes are refused. */
export function openUrl(url: string): Promise<void> {
  if (!isOpenableUrl(url)) {
    return Promise.reject(`Diese Adresse kann nicht geöffnet werden: ${url}`);
  }
  return withBridge((b) => b.plugin("opener|open_url", { url }));
}

// ---- application and window queries ---------------------------------------

export function getVersion(): Promise<string> {
  return withBridge((b) => b.plugin("app|version"));
}

export function getWindowLabel(): Promise<string> {
  return withBridge((b) => b.plugin("window|label"));
}

export function isWindowMaximized(): Promise<boolean> {
  return withBridge((b) => b.plugin("window|is_maximized"));
}

/** The origin of a local tile server the program was started with for a test run; null otherwise. */
export function getTileServer(): Promise<string | null> {
  return withBridge<unknown>((b) => b.plugin("app|tile_server")).then((v) => (typeof v === "string" && v !== "" ? v : null));
}
