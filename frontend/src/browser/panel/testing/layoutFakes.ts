// Animation frames and size observers under the test's control: jsdom lays
// nothing out, so a test says when a frame comes, what moved and where the
// chrome's bottom lies.
import { vi } from "vitest";

export interface FrameClock {
  /** Runs the callbacks requested so far (not those they request in turn). */
  runFrame(): void;
  pending(): number;
}

export function fakeFrames(): FrameClock {
  let next = 1;
  const queued = new Map<number, FrameRequestCallback>();
  vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => {
    queued.set(next, cb);
    return next++;
  });
  vi.stubGlobal("cancelAnimationFrame", (id: number) => queued.delete(id));
  return {
    runFrame() {
      const due = [...queued.values()];
      queued.clear();
      due.forEach((cb) => cb(performance.now()));
    },
    pending: () => queued.size,
  };
}

export interface SizeObservers {
  observed(): Element[];
  /** Tells every observer that this element changed its size. */
  resize(element: Element): void;
}

export function fakeResizeObservers(): SizeObservers {
  const live = new Set<{ targets: Set<Element>; callback: ResizeObserverCallback; self: ResizeObserver }>();
  class FakeResizeObserver {
    private readonly entry;
    constructor(callback: ResizeObserverCallback) {
      this.entry = { targets: new Set<Element>(), callback, self: this as unknown as ResizeObserver };
      live.add(this.entry);
    }
    observe(target: Element) {
      this.entry.targets.add(target);
    }
    unobserve(target: Element) {
      this.entry.targets.delete(target);
    }
    disconnect() {
      this.entry.targets.clear();
    }
  }
  vi.stubGlobal("ResizeObserver", FakeResizeObserver);
  return {
    observed: () => [...live].flatMap((o) => [...o.targets]),
    resize(element) {
      for (const o of live) {
        if (o.targets.has(element)) o.callback([{ target: element } as ResizeObserverEntry], o.self);
      }
    },
  };
}

/** The chrome's bottom edge as the layout would report it. */
export function placeChromeBottom(bottom: () => number): void {
  const original = HTMLElement.prototype.getBoundingClientRect;
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    return this.classList.contains("browser-chrome") ? ({ bottom: bottom() } as DOMRect) : original.call(this);
  });
}

/** Media queries whose listeners the test can call, as a change of the screen's pixel ratio would. */
export function fakeMediaQueries(): { change(): void } {
  const listeners = new Set<() => void>();
  vi.stubGlobal("matchMedia", (media: string) => ({
    media,
    matches: true,
    addEventListener: (_: string, l: () => void) => listeners.add(l),
    removeEventListener: (_: string, l: () => void) => listeners.delete(l),
  }));
  return { change: () => [...listeners].forEach((l) => l()) };
}
