import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../host/adapter", () => ({ invoke: vi.fn(() => Promise.resolve(null)) }));

type Listener = [string, EventListenerOrEventListenerObject];
let added: Listener[] = [];
let originalConsoleError: typeof console.error;
let previousConsoleError: ReturnType<typeof vi.fn<(...args: unknown[]) => void>>;

/** A fresh page: new module state, a quiet console.error, listeners recorded for removal. */
async function freshCapture() {
  vi.resetModules();
  const { invoke } = await import("../host/adapter");
  const { installErrorCapture } = await import("./installErrorCapture");
  const mocked = vi.mocked(invoke);
  mocked.mockReset();
  mocked.mockImplementation(() => Promise.resolve(null));
  return { invoke: mocked, installErrorCapture };
}

beforeEach(() => {
  originalConsoleError = console.error;
  previousConsoleError = vi.fn<(...args: unknown[]) => void>();
  console.error = previousConsoleError;
  added = [];
  const realAdd = window.addEventListener.bind(window);
  vi.spyOn(window, "addEventListener").mockImplementation((type: string, l: EventListenerOrEventListenerObject) => {
    added.push([type, l]);
    realAdd(type, l);
  });
});

afterEach(() => {
  for (const [type, l] of added) window.removeEventListener(type, l);
  console.error = originalConsoleError;
});

const reports = (invoke: ReturnType<typeof vi.fn>) =>
  invoke.mock.calls.filter(([cmd]) => cmd === "log_frontend_error").map(([, args]) => args);

function rejection(reason: unknown): Event {
  const e = new Event("unhandledrejection");
  Object.defineProperty(e, "reason", { value: reason });
  return e;
}

describe("installErrorCapture", () => {
  it("installs once per page: one listener each and one console hook", async () => {
    const { invoke, installErrorCapture } = await freshCapture();
    installErrorCapture();
    installErrorCapture();
    expect(added.map(([t]) => t)).toEqual(["error", "unhandledrejection"]);
    console.error("einmal");
    expect(reports(invoke)).toHaveLength(1);
  });

  describe("console.error", () => {
    const cyclic: Record<string, unknown> = {};
    cyclic.me = cyclic;
    const err = new Error("Boom");

    it.each([
      [["Text", { a: 1 }], { message: 'Text {"a":1}', details: null }],
      [[err], { message: "Boom", details: err.stack }],
      [["Vorher", err, new Error("zweiter")], { message: "Vorher Boom zweiter", details: err.stack }],
      [[cyclic], { message: "[object Object]", details: null }],
      [["  padded  "], { message: "padded", details: null }],
    ])("reports %j", async (args, sent) => {
      const { invoke, installErrorCapture } = await freshCapture();
      installErrorCapture();
      console.error(...args);
      expect(previousConsoleError).toHaveBeenCalledWith(...args);
      expect(reports(invoke)).toEqual([{ source: "console.error", ...sent }]);
    });

    it("reports nothing for empty text but still logs it", async () => {
      const { invoke, installErrorCapture } = await freshCapture();
      installErrorCapture();
      console.error("   ");
      expect(previousConsoleError).toHaveBeenCalledWith("   ");
      expect(reports(invoke)).toEqual([]);
    });

    it("does not report console.error calls made while a report is being built", async () => {
      const { invoke, installErrorCapture } = await freshCapture();
      invoke.mockImplementation(() => {
        console.error("inner");
        return Promise.resolve(null);
      });
      installErrorCapture();
      console.error("outer");
      expect(reports(invoke)).toHaveLength(1);
      expect(previousConsoleError.mock.calls).toEqual([["outer"], ["inner"]]);
      console.error("later");
      expect(reports(invoke)).toHaveLength(2);
    });
  });

  describe("window error events", () => {
    it.each([
      [
        "with file and error",
        () => {
          const error = new Error("Absturz");
          return [{ message: "ignored", filename: "app://localhost/assets/index.js", lineno: 3, colno: 9, error }, `Location: app://localhost/assets/index.js:3:9\n${error.stack}`, "Absturz"] as const;
        },
      ],
      ["with file but no position", () => [{ message: "m", filename: "a.js" }, "Location: a.js:0:0", "m"] as const],
      ["without file", () => [{ message: "Skriptfehler" }, null, "Skriptfehler"] as const],
      ["without anything", () => [{}, null, "Uncaught error"] as const],
    ])("%s", async (_name, make) => {
      const { invoke, installErrorCapture } = await freshCapture();
      installErrorCapture();
      const [init, details, message] = make();
      window.dispatchEvent(new ErrorEvent("error", init));
      expect(reports(invoke)).toEqual([{ source: "window.error", message, details }]);
    });
  });

  describe("unhandled rejections", () => {
    const err = new Error("abgelehnt");
    it.each([
      ["a text", "nein", [{ source: "window.unhandledrejection", message: "nein", details: null }]],
      ["a number", 404, [{ source: "window.unhandledrejection", message: "404", details: null }]],
      ["an error", err, [{ source: "window.unhandledrejection", message: "abgelehnt", details: err.stack }]],
      ["no reason", undefined, []],
    ])("with %s", async (_name, reason, sent) => {
      const { invoke, installErrorCapture } = await freshCapture();
      installErrorCapture();
      window.dispatchEvent(rejection(reason));
      expect(reports(invoke)).toEqual(sent);
    });
  });
});
