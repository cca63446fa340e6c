import { describe, expect, it } from "vitest";
import { render, screen } from "@testing-library/react";
import { useOverlay, useOverlayOpen } from "./overlayStore";

function Part({ up }: { up: boolean }) {
  useOverlay(up);
  return null;
}

function Watcher() {
  return <span data-testid="open">{String(useOverlayOpen())}</span>;
}

describe("the overlay count", () => {
  it("is open while any part is up, and closed when the last goes", () => {
    const view = (a: boolean, b: boolean) => (
      <>
        <Part up={a} />
        <Part up={b} />
        <Watcher />
      </>
    );
    const { rerender, unmount } = render(view(false, false));
    const shown = () => screen.getByTestId("open").textContent;
    expect(shown()).toBe("false");
    rerender(view(true, true));
    expect(shown()).toBe("true");
    rerender(view(false, true));
    expect(shown()).toBe("true");
    rerender(view(false, false));
    expect(shown()).toBe("false");
    rerender(view(true, false));
    unmount();
    render(<Watcher />);
    expect(shown()).toBe("false");
  });
});
