import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { CacheRecord } from "../app/data/cacheRecord";
import { deferred, host, resetHost } from "../app/testing/fakeHost";
import { testCache } from "../domain/testCache";
import { uiTexts } from "../i18n/uiTexts";
import { StatisticsTab, type StatisticsTabProps } from "./StatisticsTab";

vi.mock("../host/adapter", async () => (await import("../app/testing/fakeHost")).fakeAdapter);

const t = uiTexts.de;
const emptyOwn = { matchedFinder: null, totalLogs: 0, totalWords: 0, totalChars: 0, avgWords: 0, medianWords: 0, longestLog: null, shortestLog: null, tftcCount: 0, tftcPct: 0, topWords: [] };

function caches(found: number, total: number, patch: Partial<CacheRecord> = {}): CacheRecord[] {
  return Array.from({ length: total }, (_, i) =>
    testCache({ id: i + 1, gcCode: `GC${i + 1}`, found: i < found, foundDate: "2024-03-05", difficulty: 2, terrain: 2, ...patch }),
  );
}

function props(patch: Partial<StatisticsTabProps>): StatisticsTabProps {
  return {
    dbStatus: { activePath: "/d/funde.db", activeName: "funde", cacheCount: 0 },
    caches: [],
    filteredCaches: [],
    isFiltered: false,
    labCacheFinds: 0,
    homeCoords: null,
    cacherName: "",
    lang: "de",
    t,
    onShowInTable: () => undefined,
    onBackToCaches: () => undefined,
    ...patch,
  };
}

describe("StatisticsTab", () => {
  beforeEach(() => resetHost({ get_own_log_stats: () => emptyOwn }));

  it("shows the low-found banner as a ratio", async () => {
    render(<StatisticsTab {...props({ caches: caches(60, 100) })} />);
    expect(screen.getByTestId("stats-low-found").textContent).toContain("60 / 100 gefunden (60,0 %)");
    await waitFor(() => expect(host.calls).toContain("get_own_log_stats"));
  });

  it("offers the scope switch only while a filter is active, and falls back to all", () => {
    const all = caches(10, 10);
    const { rerender } = render(<StatisticsTab {...props({ caches: all, filteredCaches: all.slice(0, 3), isFiltered: true })} />);
    const scope = screen.getByTestId("stats-scope");
    expect(scope.textContent).toContain("Gesamte Datenbank (10)");
    fireEvent.click(within(scope).getByText(/Aktueller Filter/));
    expect(screen.getByTestId("stats-kpis").textContent).toContain("3");
    rerender(<StatisticsTab {...props({ caches: all, filteredCaches: all, isFiltered: false })} />);
    expect(screen.queryByTestId("stats-scope")).toBeNull();
    expect(screen.getByTestId("stats-kpis").textContent).toContain("10");
  });

  it("adds Lab finds from the settings only without a found Lab row", () => {
    const rows = caches(2, 2);
    const { rerender } = render(<StatisticsTab {...props({ caches: rows, labCacheFinds: 40 })} />);
    expect(screen.getByTestId("stats-kpis").textContent).toContain("42");
    const withLab = [...rows, testCache({ id: 9, gcCode: "GC9", found: true, cacheType: "Lab Cache", foundDate: "2024-03-05" })];
    rerender(<StatisticsTab {...props({ caches: withLab, labCacheFinds: 40 })} />);
    const kpis = screen.getByTestId("stats-kpis").textContent ?? "";
    expect(kpis).not.toContain("43");
    expect(kpis).toContain("3");
  });

  it("a matrix cell lists at most 30 finds", () => {
    render(<StatisticsTab {...props({ caches: caches(35, 35) })} />);
    const matrix = screen.getByTestId("stats-matrix");
    fireEvent.click(within(matrix).getByTitle(/D 2,0 \/ T 2,0/));
    const selection = screen.getByTestId("stats-matrix-selection");
    expect(selection.querySelectorAll(".stats-chip")).toHaveLength(30);
    expect(selection.textContent).toContain("… und 5 weitere");
  });

  it("drops an own-log answer that a newer request overtook", async () => {
    const first = deferred<unknown>();
    const second = deferred<unknown>();
    const answers = [first, second];
    resetHost({ get_own_log_stats: () => answers.shift()!.promise });
    const rows = caches(2, 2);
    const { rerender } = render(<StatisticsTab {...props({ caches: rows, cacherName: "Alt" })} />);
    rerender(<StatisticsTab {...props({ caches: rows, cacherName: "Neu" })} />);
    await act(async () => second.resolve({ ...emptyOwn, totalLogs: 2, matchedFinder: "Neu", topWords: [] }));
    await act(async () => first.resolve({ ...emptyOwn, totalLogs: 7, matchedFinder: "Alt", topWords: [] }));
    const card = screen.getByTestId("stats-own-logs");
    expect(card.textContent).toContain("(Neu)");
    expect(card.textContent).not.toContain("Alt");
  });

  it("bars of the types with their shares", () => {
    const rows = [...caches(3, 3), testCache({ id: 7, gcCode: "GC7", found: true, cacheType: "Multi-cache" })];
    render(<StatisticsTab {...props({ caches: rows })} />);
    const types = screen.getByTestId("stats-types");
    expect(types.textContent).toContain("Traditional Cache");
    expect(types.textContent).toContain("3 (75,0 %)");
    expect(types.textContent).toContain("1 (25,0 %)");
  });

  it("the country map opens on World without European finds and on Europe with them", () => {
    const { unmount } = render(<StatisticsTab {...props({ caches: caches(2, 2, { country: "Japan" }) })} />);
    expect(screen.getByTestId("stats-country-map").querySelector("svg")?.getAttribute("data-view")).toBe("world");
    unmount();
    render(<StatisticsTab {...props({ caches: caches(2, 2, { country: "Deutschland", state: "Hessen" }) })} />);
    const map = screen.getByTestId("stats-country-map");
    expect(map.querySelector("svg")?.getAttribute("data-view")).toBe("europe");
    expect(map.querySelectorAll("path.is-found")).toHaveLength(1);
    expect(screen.getByTestId("stats-countries").textContent).toContain("Hessen");
  });

  it("no request without an open collection", () => {
    render(<StatisticsTab {...props({ dbStatus: { activePath: null, activeName: null, cacheCount: 0 }, caches: caches(1, 1) })} />);
    expect(host.calls).not.toContain("get_own_log_stats");
  });
});
