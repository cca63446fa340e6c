import { vi } from "vitest";

/** A controllable "(prefers-color-scheme: light)" query for tests. */
export function stubColorScheme(initiallyLight: boolean) {
  let light = initiallyLight;
  const listeners = new Set<(e: MediaQueryListEvent) => void>();
  const query = {
    get matches() {
      return light;
    },
    media: "(prefers-color-scheme: light)",
    addEventListener: vi.fn((_: string, l: (e: MediaQueryListEvent) => void) => listeners.add(l)),
    removeEventListener: vi.fn((_: string, l: (e: MediaQueryListEvent) => void) => listeners.delete(l)),
  };
  vi.stubGlobal("matchMedia", vi.fn(() => query));
  return {
    query,
    listenerCount: () => listeners.size,
    setLight(next: boolean) {
      light = next;
      listeners.forEach((l) => l({ matches: next } as MediaQueryListEvent));
    },
  };
}
