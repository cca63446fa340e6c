import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import L from "leaflet";
import { TourPlannerDialog, addSearchHits, dropIndex, type TourPlannerDialogProps } from "./TourPlannerDialog";
import { fakeAdapter, host, resetHost } from "../test/fakeHost";
import { installLeafletEnvironment, lastMap, layersOf } from "../map/testing/leafletJsdom";
import { testCache } from "../domain/testCache";
import { uiTexts } from "../i18n/uiTexts";
import { ToastContext } from "../ui/context/ToastContext";

vi.mock("../host/adapter", async () => (await import("../test/fakeHost")).fakeAdapter);

const t = uiTexts.de;
// Three caches on a line of longitude 0.01° apart (about 1.1 km), listed out of order.
const A = testCache({ gcCode: "GCA", name: "Alpha", lat: 51, lon: 10 });
const B = testCache({ gcCode: "GCB", name: "Beta", lat: 51.01, lon: 10 });
const C = testCache({ gcCode: "GCC", name: "Gamma", lat: 51.02, lon: 10 });
const D = testCache({ gcCode: "GCD", name: "Delta", lat: 51.03, lon: 10 });

const toasts: Array<[string, string]> = [];
let codesSeen: string[][] = [];

function Harness({ open = true, ...p }: Partial<TourPlannerDialogProps> & { initial?: string[]; open?: boolean }) {
  const [codes, setCodes] = useState<string[]>(p.initial ?? []);
  if (!open) return null;
  return (
    <ToastContext.Provider value={(kind, text) => toasts.push([kind, text])}>
    <TourPlannerDialog
      dbName="Harz"
      allCaches={[A, B, C, D]}
      filteredCaches={[A, B, C, D]}
      selectedGcCodes={[]}
      tourCodes={codes}
      homeCoords={null}
      onChangeTourCodes={(next) => {
        codesSeen.push(next);
        setCodes(next);
      }}
      onClose={() => undefined}
      {...p}
    />
    </ToastContext.Provider>
  );
}

const stopCodes = () => [...document.querySelectorAll(".tour-stop-row")].map((r) => r.getAttribute("data-code"));
const button = (label: string) => screen.getByRole("button", { name: new RegExp(label.replace(/[()]/g, "\\$&")) });

beforeEach(() => {
  installLeafletEnvironment();
  resetHost({});
  toasts.length = 0;
  codesSeen = [];
});
afterEach(() => vi.restoreAllMocks());

describe("pure helpers", () => {
  it.each([
    [[10, 30, 50], 0, 0],
    [[10, 30, 50], 25, 1],
    [[10, 30, 50], 49, 2],
    [[10, 30, 50], 90, 2],
  ])("dropIndex(%j, %i) = %i", (middles, y, index) => {
    expect(dropIndex(middles, y)).toBe(index);
  });

  it("the add search matches code or name, skips tour stops and stops at 12 hits", () => {
    const many = Array.from({ length: 20 }, (_, i) => testCache({ gcCode: `GCX${i}`, name: `Wald ${i}` }));
    expect(addSearchHits(many, new Set(["GCX0"]), "  WALD ")).toHaveLength(12);
    expect(addSearchHits(many, new Set(["GCX0"]), "wald")[0].gcCode).toBe("GCX1");
    expect(addSearchHits(many, new Set(), "gcx19").map((c) => c.gcCode)).toEqual(["GCX19"]);
    expect(addSearchHits(many, new Set(), "   ")).toEqual([]);
  });
});

describe("TourPlannerDialog", () => {
  it("names the tour after the collection, makes its map and removes it on closing", () => {
    const { rerender } = render(<Harness initial={["GCA", "GCB"]} />);
    expect((screen.getByTestId("tour-name") as HTMLInputElement).value).toBe("Tour Harz");
    const map = lastMap();
    const lines = layersOf(map, (l): l is L.Polyline => l instanceof L.Polyline);
    expect(lines).toHaveLength(1);
    expect(lines[0].options.color).toBe("#10b981");
    rerender(<Harness initial={["GCA", "GCB"]} open={false} />);
    expect(() => map.getCenter()).toThrow();
  });

  it("a click on a stop marker selects its row and scrolls it into view", () => {
    const scrolled: string[] = [];
    // jsdom has no scrollIntoView; the dialog calls it when it exists.
    Object.defineProperty(HTMLElement.prototype, "scrollIntoView", {
      configurable: true,
      value(this: HTMLElement) {
        scrolled.push(this.dataset.code ?? "");
      },
    });
    render(<Harness initial={["GCA", "GCB", "GCC"]} />);
    const markers = layersOf(lastMap(), (l): l is L.Marker => l instanceof L.Marker);
    expect(markers).toHaveLength(3);
    act(() => void markers[2].fire("click"));
    expect(document.querySelector(".tour-stop-row.is-selected")!.getAttribute("data-code")).toBe("GCC");
    expect(scrolled).toEqual(["GCC"]);
    expect(markers[2].getTooltip()!.getContent()).toBe("#3 GCC – Gamma · +1,1 km");
    delete (HTMLElement.prototype as { scrollIntoView?: unknown }).scrollIntoView;
  });

  it("adds a cache from the search, selects it, and says when nothing matches", () => {
    render(<Harness initial={["GCA"]} />);
    fireEvent.change(screen.getByTestId("tour-add-input"), { target: { value: "zzz" } });
    expect(screen.getByText(t.tourAddNoMatches)).toBeTruthy();
    fireEvent.change(screen.getByTestId("tour-add-input"), { target: { value: "gam" } });
    fireEvent.click(screen.getByText("Gamma"));
    expect(stopCodes()).toEqual(["GCA", "GCC"]);
    expect(document.querySelector(".tour-stop-row.is-selected")!.getAttribute("data-code")).toBe("GCC");
    expect((screen.getByTestId("tour-add-input") as HTMLInputElement).value).toBe("");
  });

  it("the add box takes the keys: ArrowDown and ArrowUp move the hit, Enter adds it, Escape closes the list first", () => {
    let closed = 0;
    render(<Harness initial={["GCA"]} onClose={() => closed++} />);
    const input = screen.getByTestId("tour-add-input");
    const active = () => document.querySelector(".tour-add-hit.is-active .tour-add-name")?.textContent ?? null;
    fireEvent.change(input, { target: { value: "a" } });
    expect(active()).toBe("Beta");
    fireEvent.keyDown(input, { key: "ArrowDown" });
    expect(active()).toBe("Gamma");
    fireEvent.keyDown(input, { key: "ArrowDown" });
    fireEvent.keyDown(input, { key: "ArrowDown" });
    expect(active()).toBe("Beta");
    fireEvent.keyDown(input, { key: "ArrowUp" });
    expect(active()).toBe("Delta");
    fireEvent.keyDown(input, { key: "Enter" });
    expect(stopCodes()).toEqual(["GCA", "GCD"]);
    expect((input as HTMLInputElement).value).toBe("");
    fireEvent.change(input, { target: { value: "gam" } });
    fireEvent.keyDown(input, { key: "Escape" });
    expect(document.querySelector(".tour-add-list")).toBeNull();
    expect(closed).toBe(0);
    fireEvent.keyDown(input, { key: "ArrowDown" });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(stopCodes()).toEqual(["GCA", "GCD", "GCC"]);
  });

  it("loads the first 200 of 350 filtered caches in their order", () => {
    const filtered = Array.from({ length: 350 }, (_, i) => testCache({ gcCode: `GCF${i}`, lat: 50 + i / 1000 }));
    render(<Harness allCaches={filtered} filteredCaches={filtered} />);
    fireEvent.click(button(t.tourLoadFiltered(200)));
    expect(codesSeen.at(-1)).toEqual(filtered.slice(0, 200).map((c) => c.gcCode));
  });

  it("moves, reverses, removes and drags stops", () => {
    render(<Harness initial={["GCA", "GCB", "GCC"]} />);
    fireEvent.click(screen.getAllByLabelText(t.tourMoveDown)[0]);
    expect(stopCodes()).toEqual(["GCB", "GCA", "GCC"]);
    fireEvent.click(button(t.tourReverseBtn));
    expect(stopCodes()).toEqual(["GCC", "GCA", "GCB"]);
    fireEvent.click(screen.getAllByLabelText(t.tourRemoveStop)[1]);
    expect(stopCodes()).toEqual(["GCC", "GCB"]);
    expect((screen.getAllByLabelText(t.tourMoveUp)[0] as HTMLButtonElement).disabled).toBe(true);

    const rows = [...document.querySelectorAll(".tour-stop-row")];
    rows.forEach((r, i) => vi.spyOn(r, "getBoundingClientRect").mockReturnValue({ top: i * 30, height: 30 } as DOMRect));
    fireEvent.pointerDown(rows[0].querySelector(".tour-drag-handle")!);
    act(() => void window.dispatchEvent(new MouseEvent("pointermove", { clientY: 200 })));
    act(() => void window.dispatchEvent(new MouseEvent("pointerup")));
    expect(stopCodes()).toEqual(["GCB", "GCC"]);
  });

  it("disables optimising below three stops and toasts the saving or that the route is best", () => {
    const { unmount } = render(<Harness initial={["GCA", "GCB"]} />);
    expect((button(t.tourOptimizeBtn) as HTMLButtonElement).disabled).toBe(true);
    unmount();
    render(<Harness initial={["GCA", "GCC", "GCB", "GCD"]} />);
    fireEvent.click(button(t.tourOptimizeBtn));
    expect(stopCodes()).toEqual(["GCA", "GCB", "GCC", "GCD"]);
    expect(toasts.at(-1)![1]).toMatch(/^Route optimiert: 2,2 km eingespart\.$/);
    expect(screen.getByTestId("tour-summary").textContent).toContain(`${t.tourSummarySaved}: \u22122,2 km`);
    fireEvent.click(button(t.tourOptimizeBtn));
    expect(toasts.at(-1)).toEqual(["success", t.tourOptimizedAlreadyBestToast]);
    expect(screen.getByTestId("tour-summary").textContent).not.toContain(t.tourSummarySaved);
  });

  it("shows the return leg of a round trip and '< 1 min' for an empty tour", () => {
    const { unmount } = render(<Harness />);
    expect(screen.getByTestId("tour-summary").textContent).toContain("~< 1 min");
    unmount();
    render(<Harness initial={["GCA", "GCB"]} />);
    fireEvent.click(screen.getByLabelText(t.tourRoundTrip));
    expect(document.querySelector(".tour-return-row")!.textContent).toBe(`${t.tourReturnLegLabel}: +1,1 km S · Σ 2,2 km`);
    const dashed = layersOf(lastMap(), (l): l is L.Polyline => l instanceof L.Polyline && l.options.dashArray === "6 6");
    expect(dashed).toHaveLength(1);
  });

  it("exports GPX and HTML with the stop codes in tour order; a cancelled dialog does nothing", async () => {
    const result = { path: "/o/x", cachesExported: 3, waypointsExported: 0, logsExported: 0 };
    const args: Array<[string, Record<string, unknown>]> = [];
    resetHost({
      export_gpx_file: (a) => (args.push(["gpx", a!]), result),
      export_html_tour_file: (a) => (args.push(["html", a!]), result),
    });
    render(<Harness initial={["GCC", "GCA", "GCB"]} />);
    fireEvent.change(screen.getByTestId("tour-name"), { target: { value: "Harz: Tag 1/2" } });
    host.dialogAnswers.push("/o/t.gpx", "/o/t.html", null);
    fireEvent.click(button(t.tourExportGpxBtn));
    await waitFor(() => expect(toasts).toHaveLength(1));
    fireEvent.click(button(t.tourExportHtmlBtn));
    await waitFor(() => expect(toasts).toHaveLength(2));
    fireEvent.click(button(t.tourExportGpxBtn));
    await waitFor(() => expect(fakeAdapter.saveDialog).toHaveBeenCalledTimes(3));
    expect(args).toEqual([
      ["gpx", { path: "/o/t.gpx", gcCodes: ["GCC", "GCA", "GCB"], includeWaypoints: true, separateWaypointsFile: false, asZip: false }],
      ["html", { path: "/o/t.html", gcCodes: ["GCC", "GCA", "GCB"], title: "Harz: Tag 1/2", lang: "de" }],
    ]);
    expect(vi.mocked(fakeAdapter.saveDialog).mock.calls[1][0]).toMatchObject({ defaultPath: "Harz_Tag_1_2.html" });
    expect(toasts).toEqual([
      ["success", t.toastGpxExported(3, 0, 0)],
      ["success", t.toastFormatExported("HTML-Tour", 3, 0, 0)],
    ]);
  });

  it("shows a failed export's text and frees the buttons again", async () => {
    resetHost({ export_gpx_file: () => { throw "Datei nicht schreibbar"; } });
    host.dialogAnswers.push("/o/t.gpx");
    render(<Harness initial={["GCA"]} />);
    fireEvent.click(button(t.tourExportGpxBtn));
    await waitFor(() => expect(toasts).toEqual([["error", "Datei nicht schreibbar"]]));
    expect((button(t.tourExportGpxBtn) as HTMLButtonElement).disabled).toBe(false);
  });

  it("copies the codes joined by ', '", async () => {
    const writeText = vi.fn(async () => undefined);
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    render(<Harness initial={["GCB", "GCA"]} />);
    fireEvent.click(button(t.tourCopyCodesBtn));
    await waitFor(() => expect(screen.getByText(t.statsCopiedShort)).toBeTruthy());
    expect(writeText).toHaveBeenCalledWith("GCB, GCA");
    expect(toasts).toEqual([["success", t.toastCodesCopied(2)]]);
  });
});

