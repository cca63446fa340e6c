import { describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { emitHostEvent, host, resetHost } from "../../test/fakeHost";
import { MacroUiDialog } from "./MacroUiDialog";
import { useMacroUiRequests } from "./useMacroUiRequests";
import type { MacroUiRequest } from "./macroUiTypes";

vi.mock("../../host/adapter", async () => (await import("../../test/fakeHost")).fakeAdapter);

const req = (id: string, title: string): MacroUiRequest => ({
  requestId: id,
  title,
  description: null,
  width: null,
  fields: [],
  buttons: [{ id: "ok", label: "OK", variant: "primary", cancel: false }],
  dryRun: false,
});

function Harness({ onError }: { onError: (t: string) => void }) {
  const { current, respond } = useMacroUiRequests(onError);
  return current && <MacroUiDialog key={current.requestId} request={current} onRespond={respond} />;
}

describe("useMacroUiRequests", () => {
  it("queues requests behind the shown one and answers each in turn", async () => {
    const answers: unknown[] = [];
    resetHost({ submit_macro_ui_response: (args) => answers.push(args) });
    render(<Harness onError={() => undefined} />);
    await waitFor(() => expect(host.calls).toContain("listen macro-ui-request"));
    act(() => {
      emitHostEvent("macro-ui-request", req("macro_ui_1", "Erste"));
      emitHostEvent("macro-ui-request", req("macro_ui_2", "Zweite"));
    });
    expect(screen.getByText("Erste")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    expect(screen.getByText("Zweite")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    await waitFor(() => expect(answers).toHaveLength(2));
    expect(answers[0]).toEqual({ requestId: "macro_ui_1", response: { cancelled: false, button: "ok", values: {} } });
  });

  it("a failing answer shows its text; the dialog is already gone", async () => {
    resetHost({
      submit_macro_ui_response: () => {
        throw "Macro-UI-Sperre fehlgeschlagen";
      },
    });
    const onError = vi.fn();
    render(<Harness onError={onError} />);
    await waitFor(() => expect(host.calls).toContain("listen macro-ui-request"));
    act(() => emitHostEvent("macro-ui-request", req("macro_ui_3", "X")));
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    await waitFor(() => expect(onError).toHaveBeenCalledWith("Macro-UI-Sperre fehlgeschlagen"));
  });
});
