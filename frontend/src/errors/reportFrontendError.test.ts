import { afterEach, describe, expect, it, vi } from "vitest";
import { invoke } from "../host/adapter";
import { reportFrontendError } from "./reportFrontendError";

vi.mock("../host/adapter", () => ({ invoke: vi.fn(() => Promise.resolve(null)) }));
const mockedInvoke = vi.mocked(invoke);

afterEach(() => mockedInvoke.mockClear());

describe("reportFrontendError", () => {
  it.each([
    ["  kaputt  ", "  at x\n", { message: "kaputt", details: "  at x\n" }],
    ["kaputt", "   ", { message: "kaputt", details: null }],
    ["kaputt", undefined, { message: "kaputt", details: null }],
    ["kaputt", null, { message: "kaputt", details: null }],
  ])("sends %j with details %j", (message, details, sent) => {
    reportFrontendError("console.error", message, details);
    expect(mockedInvoke).toHaveBeenCalledWith("log_frontend_error", { source: "console.error", ...sent });
  });

  it.each(["", "   ", null, undefined])("sends nothing for the message %j", (message) => {
    reportFrontendError("window.error", message, "details");
    expect(mockedInvoke).not.toHaveBeenCalled();
  });

  it("swallows a rejected and a throwing invoke", async () => {
    mockedInvoke.mockRejectedValueOnce("Keine Verbindung");
    expect(() => reportFrontendError("ui.toast", "a")).not.toThrow();
    mockedInvoke.mockImplementationOnce(() => {
      throw new Error("no bridge");
    });
    expect(() => reportFrontendError("ui.toast", "b")).not.toThrow();
    await new Promise((r) => setTimeout(r, 0));
  });
});
