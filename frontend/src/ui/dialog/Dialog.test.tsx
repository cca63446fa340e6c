import { describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { Dialog } from "./Dialog";
import { DialogTitleBar } from "./DialogTitleBar";
import { useDialogRun } from "./useDialogRun";
import { useOverlayOpen } from "../overlay/overlayStore";

function Page({ busy = false, onClose = vi.fn(), withField = true }: { busy?: boolean; onClose?: () => void; withField?: boolean }) {
  const [open, setOpen] = useState(false);
  const overlay = useOverlayOpen();
  return (
    <>
      <button type="button" role="tab" onClick={() => setOpen(true)}>
        open
      </button>
      <span data-testid="overlay">{String(overlay)}</span>
      {open && (
        <Dialog
          className="modal-card"
          titleId="t"
          backdropId="backdrop"
          busy={busy}
          onClose={() => {
            onClose();
            setOpen(false);
          }}
        >
          <DialogTitleBar titleId="t" closeLabel="Schließen">
            Title
          </DialogTitleBar>
          {withField && <input aria-label="name" />}
          <button type="button">last</button>
        </Dialog>
      )}
    </>
  );
}

async function openPage(props: Parameters<typeof Page>[0] = {}) {
  render(<Page {...props} />);
  const opener = screen.getByRole("tab");
  opener.focus();
  await userEvent.click(opener);
  return opener;
}

describe("Dialog", () => {
  it("moves the focus to the first field, keeps Tab inside and returns the focus on closing", async () => {
    const opener = await openPage();
    expect(screen.getByRole("dialog").getAttribute("aria-modal")).toBe("true");
    expect(document.activeElement).toBe(screen.getByLabelText("name"));
    await userEvent.tab();
    expect(document.activeElement).toBe(screen.getByText("last"));
    await userEvent.tab();
    // From the last control back to the first (the title bar's close button), never to the tab behind.
    expect(document.activeElement).toBe(screen.getByLabelText("Schließen"));
    await userEvent.tab({ shift: true });
    expect(document.activeElement).toBe(screen.getByText("last"));
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it("takes the focus back when something behind it gets it", async () => {
    const opener = await openPage({ withField: false });
    // Without a field the first control below the title bar.
    expect(document.activeElement).toBe(screen.getByText("last"));
    act(() => opener.focus());
    expect(screen.getByRole("dialog").contains(document.activeElement)).toBe(true);
  });

  it.each([
    ["Escape", () => fireEvent.keyDown(window, { key: "Escape" })],
    ["a press on the backdrop", () => fireEvent.mouseDown(document.getElementById("backdrop")!)],
    ["the close button", () => fireEvent.click(screen.getByLabelText("Schließen"))],
  ])("closes on %s, and refuses while busy", async (_, trigger) => {
    const onClose = vi.fn();
    await openPage({ onClose });
    trigger();
    expect(onClose).toHaveBeenCalledTimes(1);
    cleanup();
    const busyClose = vi.fn();
    await openPage({ busy: true, onClose: busyClose });
    trigger();
    expect(busyClose).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog")).toBeTruthy();
  });

  it("a press on the card does not close", async () => {
    const onClose = vi.fn();
    await openPage({ onClose });
    fireEvent.mouseDown(screen.getByRole("dialog"));
    expect(onClose).not.toHaveBeenCalled();
  });

  it("counts as an overlay while it is open", async () => {
    await openPage();
    expect(screen.getByTestId("overlay").textContent).toBe("true");
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.getByTestId("overlay").textContent).toBe("false");
  });

  it("only the newest of two dialogs answers Escape and keeps the focus", async () => {
    const outer = vi.fn();
    const inner = vi.fn();
    render(
      <>
        <Dialog className="modal-card" titleId="a" onClose={outer}>
          <input aria-label="outer" />
        </Dialog>
        <Dialog className="modal-card" titleId="b" onClose={inner}>
          <input aria-label="inner" />
        </Dialog>
      </>,
    );
    expect(document.activeElement).toBe(screen.getByLabelText("inner"));
    fireEvent.keyDown(window, { key: "Escape" });
    expect(inner).toHaveBeenCalledTimes(1);
    expect(outer).not.toHaveBeenCalled();
  });
});

describe("useDialogRun", () => {
  it("is busy while the work runs, closes on success when asked and ignores a second start", async () => {
    const onClose = vi.fn();
    const { result } = renderHook(() => useDialogRun(onClose));
    let finish!: (v: number) => void;
    let first!: Promise<unknown>;
    act(() => {
      first = result.current.run(() => new Promise<number>((r) => (finish = r)), { close: true });
    });
    expect(result.current.busy).toBe(true);
    let second: unknown;
    await act(async () => {
      second = await result.current.run(async () => 2);
    });
    expect(second).toEqual({ ok: false });
    await act(async () => {
      finish(1);
      expect(await first).toEqual({ ok: true, value: 1 });
    });
    expect(result.current.busy).toBe(false);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("keeps the dialog open with the failure's text", async () => {
    const onClose = vi.fn();
    const { result } = renderHook(() => useDialogRun(onClose));
    await act(async () => {
      await result.current.run(() => Promise.reject("Datei fehlt"), { close: true });
    });
    expect(result.current.error).toBe("Datei fehlt");
    expect(result.current.busy).toBe(false);
    expect(onClose).not.toHaveBeenCalled();
  });
});
