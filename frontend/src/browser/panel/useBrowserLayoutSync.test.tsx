import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, render } from "@testing-library/react";
import { invoke } from "../../host/adapter";
import { makeInvoke } from "../../test/hostMock";
import { BrowserPanel, type BrowserPanelProps } from "./BrowserPanel";
import { fakeFrames, fakeMediaQueries, fakeResizeObservers, placeChromeBottom, type FrameClock, type SizeObservers } from "./testing/layoutFakes";
import { panelProps } from "./testing/panelProps";
import { COVER_HOLD_LIMIT_MS, NATIVE_VIEW_SHOWN } from "../../ui/overlay/nativeCover";

vi.mock("../../host/adapter", () => ({ invoke: vi.fn(() => Promise.resolve(null)) }));
const mockedInvoke = vi.mocked(invoke);

let frames: FrameClock;
let sizes: SizeObservers;
let media: { change(): void };
let bottom = 141.2;

beforeEach(() => {
  frames = fakeFrames();
  sizes = fakeResizeObservers();
  media = fakeMediaQueries();
  bottom = 141.2;
  placeChromeBottom(() => bottom);
});
afterEach(async () => {
  // the panel goes away, sends its last sync and asks for its frame before the fakes go
  cleanup();
  await settle();
  frames.runFrame();
  vi.unstubAllGlobals();
  mockedInvoke.mockReset();
  mockedInvoke.mockImplementation(() => Promise.resolve(null));
});

const syncs = () => mockedInvoke.mock.calls.filter(([cmd]) => cmd === "gc_browser_sync").map(([, args]) => args);
const frame = () => act(() => frames.runFrame());
const settle = () => act(async () => {});

function mount(over: Partial<BrowserPanelProps> = {}) {
  const props = panelProps(over);
  const view = render(<BrowserPanel {...props} />);
  const update = (next: Partial<BrowserPanelProps>) => {
    Object.assign(props, next);
    view.rerender(<BrowserPanel {...props} />);
  };
  return { ...view, props, update, chrome: view.container.querySelector(".browser-chrome")! };
}

describe("the browser panel's layout synchronisation", () => {
  it("lays the tab view at the chrome's bottom, up to the next whole pixel, once the first frame comes", () => {
    mount();
    expect(syncs()).toEqual([]);
    frame();
    expect(syncs()).toEqual([{ visible: true, topOffset: 142 }]);
    frame();
    expect(syncs()).toHaveLength(1);
  });

  it("sends one sync per frame, with the values the frame finds, however many changes came before it", () => {
    const panel = mount();
    frame();
    mockedInvoke.mockClear();
    panel.update({ notice: { id: 7, kind: "error", text: "Fehler" } });
    bottom = 180.01;
    act(() => sizes.resize(panel.chrome));
    act(() => window.dispatchEvent(new Event("resize")));
    panel.update({ overlayOpen: true });
    expect(frames.pending()).toBe(1);
    frame();
    expect(syncs()).toEqual([{ visible: false, topOffset: 181 }]);
  });

  it("hides the tab within one frame of an overlay opening and shows it at the chrome's bottom when it closes", () => {
    const panel = mount();
    frame();
    panel.update({ overlayOpen: true });
    frame();
    bottom = 98;
    panel.update({ overlayOpen: false });
    frame();
    expect(syncs().slice(1)).toEqual([{ visible: false, topOffset: 142 }, { visible: true, topOffset: 98 }]);
  });

  // Each of these moves or resizes the chrome; the tab must follow within a frame.
  it.each<[string, (p: ReturnType<typeof mount>) => void]>([
    ["a notice shown", (p) => p.update({ notice: { id: 1, kind: "info", text: "Hinweis" } })],
    ["a notice dismissed", (p) => p.update({ notice: null })],
    ["a labs import starting", (p) => p.update({ labsImportStatus: { active: true, stage: "opening", pagesVisited: 0, scrapedCount: 0, importedCount: 0, skippedCount: 0, error: null } })],
    ["a Project-GC import starting", (p) => p.update({ pgcImportStatus: { active: true, stage: "opening", listName: "L", currentBatch: 0, totalBatches: 0, importedCodes: 0, totalCodes: 0, error: null } })],
    ["the chrome changing its size", (p) => sizes.resize(p.chrome)],
    ["an element above the chrome changing its size", (p) => sizes.resize(p.container.querySelector(".above")!)],
    ["an element added above the chrome", (p) => p.container.querySelector(".above")!.after(document.createElement("div"))],
    ["the window resized or zoomed", () => window.dispatchEvent(new Event("resize"))],
    ["the screen's pixel ratio changing", () => media.change()],
  ])("follows %s", async (_name, change) => {
    const panel = mount({ notice: { id: 9, kind: "warning", text: "alt" } });
    // the panel as the app lays it out: under the top bar, inside the main area
    const above = document.createElement("header");
    above.className = "above";
    panel.container.prepend(above);
    // the first render's frame, then the one the element's arrival asked for
    frame();
    await settle();
    frame();
    mockedInvoke.mockClear();
    bottom = 203.5;
    act(() => change(panel));
    await settle();
    frame();
    expect(syncs()).toEqual([{ visible: true, topOffset: 204 }]);
  });

  it("gives the tab view back when the panel goes away, then lets the interface lay itself out again", async () => {
    const resized = vi.fn();
    window.addEventListener("resize", resized);
    const panel = mount();
    frame();
    panel.unmount();
    expect(syncs()).toEqual([{ visible: true, topOffset: 142 }, { visible: false, topOffset: 116 }]);
    expect(resized).not.toHaveBeenCalled();
    await settle();
    expect(resized).not.toHaveBeenCalled();
    frame();
    expect(resized).toHaveBeenCalledTimes(1);
    window.removeEventListener("resize", resized);
  });

  it("drops a frame still pending when the panel goes away", () => {
    const panel = mount();
    panel.unmount();
    frame();
    expect(syncs()).toEqual([{ visible: false, topOffset: 116 }]);
  });

  it.each([
    ["shown", false, ["Browser-Größe konnte nicht gesetzt werden: kaputt"]],
    ["hidden", true, []],
  ])("reports a failed sync only while the tab is meant to be %s", async (_name, overlayOpen, notices) => {
    const failing = makeInvoke({
      gc_browser_sync: () => {
        throw "Browser-Größe konnte nicht gesetzt werden: kaputt";
      },
    });
    mockedInvoke.mockImplementation(failing as typeof invoke);
    const panel = mount({ overlayOpen });
    frame();
    await settle();
    panel.unmount();
    await settle();
    expect(vi.mocked(panel.props.onErrorNotice).mock.calls.map(([text]) => text)).toEqual(notices);
  });
});

describe("overlays opened over the shown tab", () => {
  /** The syncs answered only when the test says so, in the order they were sent. */
  function heldSyncs() {
    const answers: Array<() => void> = [];
    mockedInvoke.mockImplementation(((cmd: string) =>
      cmd === "gc_browser_sync" ? new Promise<null>((resolve) => answers.push(() => resolve(null))) : Promise.resolve(null)) as typeof invoke);
    return { answer: (i: number) => act(async () => answers[i]()) };
  }
  const held = () => document.documentElement.hasAttribute(NATIVE_VIEW_SHOWN);

  it("are held back from the showing of the tab until the back end has answered its hiding", async () => {
    const syncsHeld = heldSyncs();
    const panel = mount();
    expect(held()).toBe(false);
    frame();
    expect(held()).toBe(true);
    await syncsHeld.answer(0);
    expect(held()).toBe(true);
    panel.update({ overlayOpen: true });
    frame();
    expect(syncs().at(-1)).toEqual({ visible: false, topOffset: 142 });
    expect(held()).toBe(true);
    await syncsHeld.answer(1);
    expect(held()).toBe(false);
    // shown again when the overlay closes, and a later overlay waits for its own hiding
    panel.update({ overlayOpen: false });
    frame();
    expect(held()).toBe(true);
    panel.update({ overlayOpen: true });
    frame();
    await syncsHeld.answer(2);
    expect(held()).toBe(true);
    await syncsHeld.answer(3);
    expect(held()).toBe(false);
  });

  it("are no longer held once a hiding goes unanswered for the limit, nor by a late answer after a new showing", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      const syncsHeld = heldSyncs();
      const panel = mount();
      frame();
      panel.update({ overlayOpen: true });
      frame();
      act(() => vi.advanceTimersByTime(COVER_HOLD_LIMIT_MS - 1));
      expect(held()).toBe(true);
      act(() => vi.advanceTimersByTime(1));
      expect(held()).toBe(false);

      panel.update({ overlayOpen: false });
      frame();
      expect(held()).toBe(true);
      await syncsHeld.answer(1);  // the hiding answered after the tab was shown again
      expect(held()).toBe(true);
    } finally {
      vi.useRealTimers();
    }
  });

  it("a failed hiding holds them back no longer, and leaving the view frees them", async () => {
    mockedInvoke.mockImplementation(makeInvoke({
      gc_browser_sync: (args) => {
        if (!args?.visible) throw "Browser konnte nicht ausgeblendet werden";
        return null;
      },
    }) as typeof invoke);
    const panel = mount();
    frame();
    panel.update({ overlayOpen: true });
    frame();
    await settle();
    expect(held()).toBe(false);
    panel.update({ overlayOpen: false });
    frame();
    expect(held()).toBe(true);
    mockedInvoke.mockImplementation(() => Promise.resolve(null));
    panel.unmount();
    await settle();
    expect(held()).toBe(false);
  });
});
