import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { invoke } from "../../host/adapter";
import { TOAST_DURATION_MS, useToast } from "./useToast";
import { ToastView } from "./ToastView";

vi.mock("../../host/adapter", () => ({ invoke: vi.fn(() => Promise.resolve(null)) }));
const mockedInvoke = vi.mocked(invoke);

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
  mockedInvoke.mockClear();
});

describe("useToast", () => {
  it("shows one toast at a time and removes each after its own 4.5 s", () => {
    const { result } = renderHook(() => useToast());
    act(() => result.current.showToast("success", "eins"));
    act(() => vi.advanceTimersByTime(3000));
    act(() => result.current.showToast("info", "zwei"));
    expect(result.current.toast?.text).toBe("zwei");
    act(() => vi.advanceTimersByTime(TOAST_DURATION_MS - 3000));
    expect(result.current.toast?.text).toBe("zwei");
    act(() => vi.advanceTimersByTime(3000));
    expect(result.current.toast).toBeNull();
  });

  it("reports error toasts, and only those, to the error log", () => {
    const { result } = renderHook(() => useToast());
    act(() => result.current.showToast("success", "gut"));
    act(() => result.current.showToast("error", "schlecht"));
    expect(mockedInvoke.mock.calls).toEqual([["log_frontend_error", { source: "ui.toast", message: "schlecht", details: null }]]);
  });
});

describe("ToastView", () => {
  it("renders nothing without a toast and the kind's classes with one", () => {
    const onDismiss = vi.fn();
    const { rerender } = render(<ToastView toast={null} onDismiss={onDismiss} />);
    expect(screen.queryByRole("status")).toBeNull();
    rerender(<ToastView toast={{ id: 1, kind: "error", text: "Fehler" }} onDismiss={onDismiss} />);
    expect(screen.getByRole("status").className).toBe("toast toast-error");
    fireEvent.click(document.querySelector(".toast-close")!);
    expect(onDismiss).toHaveBeenCalledTimes(1);
  });
});
