// A stand-in for the host adapter in the shell's tests: commands answer from a
// handler table (a thrown value becomes the rejection text), every command and
// subscription is recorded in order, events can be sent to the subscribers,
// and native dialogs answer from a queue.
import { vi } from "vitest";
import type { DragDropPayload, HostEvent, UnlistenFn } from "../host/adapter";

type Handler = (args?: Record<string, unknown>) => unknown;

export const host = {
  handlers: {} as Record<string, Handler>,
  calls: [] as string[],
  listeners: new Map<string, Set<(e: HostEvent) => void>>(),
  dialogAnswers: [] as unknown[],
  emitted: [] as Array<{ label: string; event: string; payload: unknown }>,
};

export function resetHost(handlers: Record<string, Handler>) {
  host.handlers = handlers;
  host.calls = [];
  host.listeners = new Map();
  host.dialogAnswers = [];
  host.emitted = [];
}

/** Delivers an event as the program would; `sender` is the emitting window's label, none for the program's own. */
export function emitHostEvent(event: string, payload: unknown, sender: string | null = null) {
  host.listeners.get(event)?.forEach((h) => h({ event, payload, sender }));
}

/** A promise whose settling the test decides. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const listen = vi.fn(async (event: string, handler: (e: HostEvent) => void): Promise<UnlistenFn> => {
  host.calls.push(`listen ${event}`);
  const set = host.listeners.get(event) ?? new Set();
  set.add(handler);
  host.listeners.set(event, set);
  return () => set.delete(handler);
});

const nextDialogAnswer = () => host.dialogAnswers.shift() ?? null;

export const fakeAdapter = {
  DRAG_DROP_EVENT: "sorvane://drag-drop",
  invoke: vi.fn(async (cmd: string, args?: Record<string, unknown>) => {
    host.calls.push(cmd);
    const h = host.handlers[cmd];
    if (!h) throw `unbekannter Befehl ${cmd}`;
    return h(args);
  }),
  listen,
  unlisten: (pending: Promise<UnlistenFn>) => void pending.then((stop) => stop(), () => undefined),
  onDragDrop: (handler: (p: DragDropPayload) => void) =>
    listen("sorvane://drag-drop", (e) => handler(e.payload as DragDropPayload)),
  openDialog: vi.fn(async (_options?: unknown) => nextDialogAnswer()),
  saveDialog: vi.fn(async (_options?: unknown) => nextDialogAnswer()),
  message: vi.fn(async (_text: string, _options?: unknown) => nextDialogAnswer() === true),
  getVersion: vi.fn(async () => "0.4.20-alpha"),
  getTileServer: vi.fn(async () => null),
  emitTo: vi.fn(async (label: string, event: string, payload?: unknown) => {
    host.calls.push(`emitTo ${label} ${event}`);
    host.emitted.push({ label, event, payload });
  }),
  /** Answers from the handler "opener|open_url" when a test sets one. */
  openUrl: vi.fn(async (url: string) => {
    await host.handlers["opener|open_url"]?.({ url });
  }),
};
