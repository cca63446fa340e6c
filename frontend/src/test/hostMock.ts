import { vi } from "vitest";

type Handler = (args?: Record<string, unknown>) => unknown;

/**
 * A table-driven stand-in for the host's invoke: each command answers from
 * its handler (a thrown value becomes a rejection, as the host's German
 * texts do); unknown commands reject.
 */
export function makeInvoke(handlers: Record<string, Handler>) {
  return vi.fn(async (cmd: string, args?: Record<string, unknown>) => {
    const h = handlers[cmd];
    if (!h) throw `unbekannter Befehl ${cmd}`;
    return h(args);
  });
}
