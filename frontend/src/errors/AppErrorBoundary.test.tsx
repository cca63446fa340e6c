import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { invoke } from "../host/adapter";
import { AppErrorBoundary } from "./AppErrorBoundary";

vi.mock("../host/adapter", () => ({ invoke: vi.fn(() => Promise.resolve(null)) }));
const mockedInvoke = vi.mocked(invoke);

function Thrower({ error }: { error: unknown }): never {
  throw error;
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => mockedInvoke.mockClear());

describe("AppErrorBoundary", () => {
  it("renders its children while nothing fails", () => {
    render(
      <AppErrorBoundary>
        <p>alles gut</p>
      </AppErrorBoundary>,
    );
    expect(screen.getByText("alles gut")).toBeTruthy();
  });

  it("replaces a crashed tree with the bilingual fallback page and reports it", () => {
    const onReload = vi.fn();
    render(
      <AppErrorBoundary onReload={onReload}>
        <Thrower error={new Error("Render kaputt")} />
      </AppErrorBoundary>,
    );
    expect(screen.getByRole("heading").textContent).toBe("Unerwarteter Fehler / Unexpected Error");
    expect(screen.getByText("Render kaputt")).toBeTruthy();
    expect(document.querySelector("code")?.textContent).toBe("error.log");
    const button = screen.getByRole("button", { name: "Neu laden / Reload" });
    expect(button.className).toBe("btn btn-primary btn-sm");
    fireEvent.click(button);
    expect(onReload).toHaveBeenCalledTimes(1);

    const [cmd, args] = mockedInvoke.mock.calls.find(([c]) => c === "log_frontend_error")!;
    expect(cmd).toBe("log_frontend_error");
    const report = args as { source: string; message: string; details: string };
    expect(report.source).toBe("react.error_boundary");
    expect(report.message).toBe("Render kaputt");
    expect(report.details).toMatch(/Error: Render kaputt[\s\S]*\nComponent Stack:\n?\s*at Thrower/);
  });

  it.each([
    ["an error without message", new Error("")],
    ["a thrown text", "nur Text"],
  ])("shows the generic message for %s and reports a render crash", (_name, error) => {
    render(
      <AppErrorBoundary>
        <Thrower error={error} />
      </AppErrorBoundary>,
    );
    expect(screen.getByText("Unerwarteter Anwendungsfehler")).toBeTruthy();
    const report = mockedInvoke.mock.calls.find(([c]) => c === "log_frontend_error")![1] as { message: string };
    expect(report.message).toBe("React render crash");
  });
});
