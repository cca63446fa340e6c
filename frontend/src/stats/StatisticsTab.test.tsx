import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { CacheRecord } from "../domain/cacheRecord";
import { deferred, fakeAdapter, host, resetHost } from "../test/fakeHost";
import { testCache } from "../domain/testCache";
import { StatisticsTab, type StatisticsTabProps } from "./StatisticsTab";

vi.mock("../host/adapter", async () => (await import("../test/fakeHost")).fakeAdapter);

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
    onShowInTable: () => undefined,
    onBackToCaches: () => undefined,
    onToast: () => undefined,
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

  describe("the cards after the key figures", () => {
    const rich = () => [
      testCache({ id: 1, gcCode: "GCA1", name: "Gipfel", found: true, foundDate: "2023-05-01", placedDate: "2005-02-03", elevation: 1210, lat: 50.5, lon: 8.5, owner: "Alice", favoritePoints: 7, country: "Deutschland", state: "Hessen", attributes: [{ attributeId: 1, inc: true }] }),
      testCache({ id: 2, gcCode: "GCA2", name: "Tal", found: true, foundDate: "2024-06-02", placedDate: "2010-07-08", elevation: 95, lat: 49.5, lon: 7.5, owner: "Bob", favoritePoints: 0, country: "Deutschland", attributes: [{ attributeId: 6, inc: false }] }),
    ];

    it("show the tier badge, the elevation figure and opening a find from it", () => {
      const shown: string[] = [];
      render(<StatisticsTab {...props({ caches: rich(), homeCoords: { lat: 50, lon: 8 }, onShowInTable: (gc) => shown.push(gc) })} />);
      const badges = screen.getByTestId("stats-badges").textContent ?? "";
      expect(badges).toContain("Bronze");
      expect(badges).toContain("1 Region");
      expect(screen.getByTestId("stats-kpis").textContent).toContain("1.210 m max");
      fireEvent.click(within(screen.getByTestId("stats-kpis")).getByText("▼ 95 m"));
      expect(shown).toEqual(["GCA2"]);
      expect(screen.getByTestId("stats-distance").textContent).toContain("Weitester Fund");
      expect(screen.getByTestId("stats-compass").querySelectorAll("path.stats-compass-wedge").length).toBeGreaterThan(0);
    });

    it("a year's column opens its months, a second click closes them", () => {
      render(<StatisticsTab {...props({ caches: rich() })} />);
      const years = screen.getByTestId("stats-years");
      fireEvent.click(within(years).getByLabelText("2024"));
      expect(screen.getByTestId("stats-year-months").textContent).toContain("2024: 1 Fund nach Monat");
      fireEvent.click(within(years).getByLabelText("2024"));
      expect(screen.queryByTestId("stats-year-months")).toBeNull();
    });

    it("without home the compass card asks for it and still lists the extremes", () => {
      render(<StatisticsTab {...props({ caches: rich() })} />);
      const card = screen.getByTestId("stats-compass");
      expect(card.textContent).toContain("Lege in den Einstellungen Home-Koordinaten fest");
      expect(card.textContent).toContain("Nördlichster");
      expect(card.textContent).toContain("GCA1 · N 50° 30.000");
    });

    it("the attribute switch shows only included or only excluded attributes", () => {
      render(<StatisticsTab {...props({ caches: rich() })} />);
      const card = screen.getByTestId("stats-attributes");
      expect(card.querySelectorAll(".stats-bar-row")).toHaveLength(2);
      fireEvent.click(within(screen.getByTestId("stats-attr-mode")).getByText("Nein"));
      expect(card.querySelectorAll(".stats-bar-row")).toHaveLength(1);
      expect(card.querySelector("[title$='(Nein)']")).not.toBeNull();
    });

    it("the map tooltip names the country under the pointer with its finds and regions", () => {
      render(<StatisticsTab {...props({ caches: rich() })} />);
      const map = screen.getByTestId("stats-country-map");
      fireEvent.mouseMove(map.querySelector("path.is-found")!, { clientX: 20, clientY: 20 });
      expect(screen.getByTestId("stats-map-tip").textContent).toBe("Deutschland: 2 Funde (100,0 %) · 1 Region");
      fireEvent.mouseLeave(map.querySelector("path.is-found")!);
      expect(screen.queryByTestId("stats-map-tip")).toBeNull();
      expect(screen.getByTestId("stats-map-legend").querySelectorAll(".stats-map-swatch")).toHaveLength(5);
    });
  });

  describe("the export dialog", () => {
    const found = () => caches(3, 3, { country: "Deutschland" });

    it("disables both buttons when only an unavailable switch is on", () => {
      render(<StatisticsTab {...props({ caches: found() })} />);
      fireEvent.click(screen.getByText("HTML exportieren"));
      const dialog = screen.getByRole("dialog");
      const copy = within(dialog).getByText("Profil-HTML").closest("button")!;
      const save = dialog.querySelector<HTMLButtonElement>("#stats-export-html")!;
      expect(copy.disabled).toBe(false);
      fireEvent.click(within(dialog).getByText("Keine"));
      expect(copy.disabled).toBe(true);
      const ownLogs = dialog.querySelector<HTMLInputElement>("input[name=includeOwnLogs]")!;
      expect(ownLogs.disabled).toBe(true);
      expect(ownLogs.closest("label")?.textContent).toContain("Keine eigenen Fund-Logs in DB");
      expect(save.disabled).toBe(true);
      fireEvent.click(dialog.querySelector("input[name=includeTypes]")!);
      expect(copy.disabled).toBe(false);
      expect(save.disabled).toBe(false);
      expect(screen.getByTestId("stats-export-size").textContent).toMatch(/^[\d.]+ Zeichen \(\d+,\d KB\)$/);
    });

    it("saves the page under the default name through the dialog queue and closes", async () => {
      const written: Array<Record<string, unknown>> = [];
      const toasts: string[] = [];
      resetHost({ get_own_log_stats: () => emptyOwn, export_stats_html_file: (a) => (written.push(a!), a!.path) });
      host.dialogAnswers.push("/tmp/out/stats.html");
      render(<StatisticsTab {...props({ caches: found(), dbStatus: { activePath: "/d/x.db", activeName: "", cacheCount: 3 }, onToast: (_k, text) => toasts.push(text) })} />);
      fireEvent.click(screen.getByText("HTML exportieren"));
      await act(async () => fireEvent.click(screen.getByRole("dialog").querySelector("#stats-export-html")!));
      expect(fakeAdapter.saveDialog).toHaveBeenLastCalledWith(expect.objectContaining({ defaultPath: "geocaches_statistics.html", title: "HTML-Statistik speichern" }));
      expect(written).toHaveLength(1);
      expect(written[0].path).toBe("/tmp/out/stats.html");
      expect(String(written[0].content)).toMatch(/^<!DOCTYPE html>\n<html lang="de">/);
      expect(toasts).toEqual(["HTML-Statistik erfolgreich gespeichert."]);
      expect(screen.queryByRole("dialog")).toBeNull();
    });

    it("a failed write shows the back end's text and keeps the dialog", async () => {
      const toasts: string[] = [];
      resetHost({
        get_own_log_stats: () => emptyOwn,
        export_stats_html_file: () => {
          throw "HTML-Statistik konnte nicht gespeichert werden: No such file or directory";
        },
      });
      host.dialogAnswers.push("/nope/stats.html");
      render(<StatisticsTab {...props({ caches: found(), onToast: (_k, text) => toasts.push(text) })} />);
      fireEvent.click(screen.getByText("HTML exportieren"));
      await act(async () => fireEvent.click(screen.getByRole("dialog").querySelector("#stats-export-html")!));
      expect(toasts).toEqual(["HTML-Statistik konnte nicht gespeichert werden: No such file or directory"]);
      expect(screen.getByRole("dialog")).toBeTruthy();
    });

    it("copies the profile HTML, says so, and the copied label falls back after 2 s", async () => {
      const texts: string[] = [];
      const toasts: string[] = [];
      Object.defineProperty(navigator, "clipboard", { value: { writeText: async (text: string) => void texts.push(text) }, configurable: true });
      vi.useFakeTimers({ shouldAdvanceTime: true });
      try {
        render(<StatisticsTab {...props({ caches: found(), cacherName: "<b>", onToast: (_k, text) => toasts.push(text) })} />);
        fireEvent.click(screen.getByText("HTML exportieren"));
        await act(async () => fireEvent.click(screen.getByRole("dialog").querySelector("#stats-copy-profile")!));
        expect(texts).toHaveLength(1);
        expect(texts[0]).toContain("Fundstatistiken – &lt;b&gt;");
        expect(texts[0]).not.toContain("<svg");
        expect(toasts).toEqual(["Profil-HTML in die Zwischenablage kopiert."]);
        expect(screen.getByRole("dialog").querySelector("#stats-copy-profile")!.textContent).toBe("Kopiert!");
        await act(async () => vi.advanceTimersByTime(2000));
        expect(screen.getByRole("dialog").querySelector("#stats-copy-profile")!.textContent).toBe("Profil-HTML");
      } finally {
        vi.useRealTimers();
        Reflect.deleteProperty(navigator, "clipboard");
      }
    });
  });
});
