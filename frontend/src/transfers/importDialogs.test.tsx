import { describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { uiTexts } from "../i18n/uiTexts";
import { TextsProvider } from "../ui/context/TextsProvider";
import { guardCsvFormula } from "../workspace/csv";
import { extractGcCodes } from "./extractGcCodes";
import { GpxExportDialog, gpxExportPreview } from "./GpxExportDialog";
import { ImportGcCodesDialog } from "./ImportGcCodesDialog";
import { ImportSummaryDialog } from "./ImportSummaryDialog";
import { TransferProgressDialog, progressPercent } from "./TransferProgressDialog";

const { de } = uiTexts;

describe("the progress overlay", () => {
  it.each([
    [0, 0, null],
    [130, 120, 100],
    [1, 3, 33],
  ])("percent of %i in %i is %s", (current, total, percent) => expect(progressPercent(current, total)).toBe(percent));

  it("shows an unknown total as the indeterminate bar without counts", () => {
    render(<TransferProgressDialog progress={{ kind: "import", stage: "parsing", current: 0, total: 0, label: "a.gpx", fileIndex: 1, fileTotal: 2 }} />);
    expect(screen.getByText(de.transferImportTitle)).toBeTruthy();
    expect(screen.getByText("Datei 1 / 2")).toBeTruthy();
    expect(screen.getByRole("progressbar").getAttribute("aria-valuenow")).toBeNull();
    expect(document.querySelector(".transfer-progress-fill.indeterminate")).not.toBeNull();
    expect(document.querySelector(".transfer-progress-counts")).toBeNull();
  });

  it.each([
    ["de", "1.234 / 2.000 Caches (62%)"],
    ["en", "1,234 / 2,000 caches (62%)"],
  ] as const)("groups the counts by language", (lang, text) => {
    const t = uiTexts[lang];
    render(
      <TextsProvider lang={lang}>
        <TransferProgressDialog progress={{ kind: "export", stage: "loading", current: 1234, total: 2000, label: "GPX" }} />
      </TextsProvider>,
    );
    expect(document.querySelector(".transfer-progress-counts")!.textContent).toBe(text);
    expect(screen.getByRole("progressbar").getAttribute("aria-valuenow")).toBe("1234");
    expect(screen.getByText(t.transferExportTitle)).toBeTruthy();
  });

  it.each([
    ["extracting", de.transferStageExtracting], ["reading", de.transferStageReading], ["parsing", de.transferStageParsing],
    ["saving", de.transferStageSaving], ["loading", de.transferStageLoading], ["writing", de.transferStageWriting],
    ["finalizing", de.transferStageFinalizing], ["indexing", de.transferStageIndexing], ["sorting", "sorting"],
  ])("stage %s reads %s", (stage, text) => {
    render(<TransferProgressDialog progress={{ kind: "export", stage, current: 0, total: 0, label: "x" }} />);
    expect(screen.getByText(text)).toBeTruthy();
  });

  it("does not close on Escape", () => {
    render(<TransferProgressDialog progress={{ kind: "export", stage: "loading", current: 0, total: 1, label: "x" }} />);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.getByTestId("transfer-progress")).toBeTruthy();
  });
});

describe("the GPX options", () => {
  it.each([
    [false, false, "b.gpx"],
    [false, true, "b.gpx  +  b_wpts.gpx"],
    [true, false, "b.zip  (b.gpx)"],
    [true, true, "b.zip  (b.gpx + b_wpts.gpx)"],
  ])("zip %s, separate %s previews %s", (zip, separate, text) => expect(gpxExportPreview("b", zip, separate)).toBe(text));

  it("previews one file for separate waypoints of none, but still confirms separate", () => {
    const onConfirm = vi.fn();
    render(<GpxExportDialog cacheCount={2} waypointCount={0} defaultBaseName="Harz_export" onConfirm={onConfirm} onClose={() => {}} />);
    fireEvent.click(screen.getByText(de.gpxExportWaypointsSeparate));
    expect(screen.getByTestId("gpx-export-preview").textContent).toBe("Harz_export.gpx");
    fireEvent.click(screen.getByTestId("gpx-export-submit"));
    expect(onConfirm).toHaveBeenCalledWith({ includeWaypoints: true, separateWaypointsFile: true, asZip: false });
  });

  it("sends no separate file without waypoints, and closes on Escape", () => {
    const onConfirm = vi.fn();
    const onClose = vi.fn();
    render(<GpxExportDialog cacheCount={2} waypointCount={5} defaultBaseName="" onConfirm={onConfirm} onClose={onClose} />);
    fireEvent.click(screen.getByText(de.gpxExportWaypointsSeparate));
    fireEvent.click(screen.getByText(de.gpxExportFormatZip));
    expect(screen.getByTestId("gpx-export-preview").textContent).toBe("geocaches_export.zip  (geocaches_export.gpx + geocaches_export_wpts.gpx)");
    fireEvent.click(screen.getByRole("checkbox"));
    fireEvent.click(screen.getByTestId("gpx-export-submit"));
    expect(onConfirm).toHaveBeenCalledWith({ includeWaypoints: false, separateWaypointsFile: false, asZip: true });
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalled();
  });
});

describe("GC codes", () => {
  it.each([
    ["GC12AB3, gc12ab3 https://coord.info/GC89A1C GCX", ["GC12AB3", "GC89A1C", "GCX"]],
    ["GC GC123456789 xGC1", []],
    ["", []],
  ])("extractGcCodes(%j)", (text, codes) => expect(extractGcCodes(text)).toEqual(codes));

  it("shows 120 chips and +10 for 130 codes; the clipboard refused shows the note", async () => {
    Object.defineProperty(navigator, "clipboard", { value: { readText: () => Promise.reject(new Error("no")) }, configurable: true });
    render(<ImportGcCodesDialog dbName="Harz" existingGcCodes={new Set()} onImport={async () => {}} onClose={() => {}} />);
    expect(await screen.findByText(de.importCodesClipboardHint)).toBeTruthy();
    const text = Array.from({ length: 130 }, (_, i) => `GC${(i + 1).toString(36).toUpperCase()}Q`).join(" ");
    fireEvent.change(document.getElementById("import-gc-codes-text")!, { target: { value: text } });
    expect(document.querySelectorAll(".import-gc-chip:not(.import-gc-chip-more)")).toHaveLength(120);
    expect(screen.getByText("+10")).toBeTruthy();
    expect(screen.getByText(de.importCodesFoundCount(130))).toBeTruthy();
  });

  it("disables both actions when every code exists, and sends only new codes", async () => {
    Object.defineProperty(navigator, "clipboard", { value: { readText: () => Promise.resolve("GC1 GC2") }, configurable: true });
    const onImport = vi.fn(async () => {});
    const { rerender } = render(<ImportGcCodesDialog dbName="" existingGcCodes={new Set(["GC1", "GC2"])} onImport={onImport} onClose={() => {}} />);
    expect(await screen.findByText(de.importCodesNewCount(0))).toBeTruthy();
    expect((screen.getByText(de.importCodesConfirmBtn(0)) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByText(de.importCodesAndPgcBtn) as HTMLButtonElement).disabled).toBe(true);
    rerender(<ImportGcCodesDialog dbName="" existingGcCodes={new Set(["GC1"])} onImport={onImport} onClose={() => {}} />);
    fireEvent.change(document.getElementById("import-gc-codes-ud1")!, { target: { value: "  Tour " } });
    fireEvent.click(screen.getByText(de.importCodesConfirmBtn(1)));
    await vi.waitFor(() => expect(onImport).toHaveBeenCalledWith(["GC2"], "Tour", false));
  });
});

describe("the import summary", () => {
  it("lists 12 of 20 missing field-notes codes and the remainder", () => {
    const codes = Array.from({ length: 20 }, (_, i) => `GC${i + 1}`);
    render(<ImportSummaryDialog report={{ source: "fieldNotes", summary: { filesProcessed: 1, entriesRead: 25, totalInDb: 5, notInDb: 20, notFoundCodes: codes, warnings: [] } }} onClose={() => {}} />);
    expect(screen.getByText(de.importSummaryFieldNotesTitle)).toBeTruthy();
    expect(screen.getByText(`${codes.slice(0, 12).join(", ")} (+8 weitere)`)).toBeTruthy();
  });

  it("shows the housekeeping block for a pocket query; a GPX summary has none", () => {
    const hk = { pqsDownloaded: 2, pqsMatched: 3, missingCount: 1234, skippedOwnCount: 0, movedFoundCount: 2, movedFoundTargetName: "Archiv", deletedFoundCount: 0, archivedCount: 1, markedCount: 0, markUserField: null, markValue: "" };
    const summary = { filesProcessed: 2, totalInDb: 9, imported: 3, updated: 1, waypointsImported: 0, waypointsUpdated: 0, logsImported: 4, logsUpdated: 0, skipped: 2, warnings: ["w1", "w2"], housekeeping: hk };
    const { rerender } = render(<ImportSummaryDialog report={{ source: "pq", summary }} onClose={() => {}} />);
    expect(screen.getByText(de.importSummaryHkHeading)).toBeTruthy();
    expect(screen.getByText(de.importSummaryHkMissing(1234))).toBeTruthy();
    expect(screen.getByText(de.importSummaryHkMovedFound(2, "Archiv"))).toBeTruthy();
    expect(screen.queryByText(de.importSummaryHkSkippedOwn(0))).toBeNull();
    expect(screen.getByText(de.importSummarySkipped(2))).toBeTruthy();
    expect(screen.getByText(de.importSummaryWarnings(2))).toBeTruthy();
    expect(screen.getByText("+3")).toBeTruthy();
    rerender(<ImportSummaryDialog report={{ source: "gpx", summary: { ...summary, housekeeping: undefined } }} onClose={() => {}} />);
    expect(screen.queryByText(de.importSummaryHkHeading)).toBeNull();
    expect(screen.getByText(de.importSummaryGpxTitle)).toBeTruthy();
  });

  // The block as the pocket-query run reports it: every count present, a name or a marker only when there was one.
  const hkOf = (patch: Record<string, unknown>) => ({
    pqsMatched: 3, pqsDownloaded: 3, missingCount: 0, archivedCount: 0, markedCount: 0, markUserField: null, markValue: null,
    movedFoundCount: 0, deletedFoundCount: 0, skippedOwnCount: 0, ...patch,
  });
  it.each<[string, Record<string, unknown>, string[]]>([
    ["nothing done: the two lines always shown", {}, [de.importSummaryHkPqs(3, 3), de.importSummaryHkMissing(0)]],
    [
      "every action, in the summary's order",
      { pqsDownloaded: 2, pqsMatched: 1200, skippedOwnCount: 4, missingCount: 1500, movedFoundCount: 7, movedFoundTargetName: "Archiv", archivedCount: 1100, markedCount: 9, markUserField: 2, markValue: "weg" },
      [
        "Heruntergeladene PQs: 2 von 1.200",
        "Eigene Caches übersprungen: 4",
        "Nicht in den PQs enthaltene Caches: 1.500",
        "Gefundene Caches nach „Archiv“ verschoben: 7",
        "Als archiviert markiert: 1.100",
        "Markiert in Benutzerdaten 2 = „weg“: 9",
      ],
    ],
    ["deleted found ones", { deletedFoundCount: 5 }, [de.importSummaryHkPqs(3, 3), de.importSummaryHkMissing(0), "Gefundene Caches gelöscht: 5"]],
    ["a move without the target's name", { movedFoundCount: 7 }, [de.importSummaryHkPqs(3, 3), de.importSummaryHkMissing(0)]],
    ["a mark without field or value", { markedCount: 9, markUserField: 2, markValue: "" }, [de.importSummaryHkPqs(3, 3), de.importSummaryHkMissing(0)]],
    ["a mark without field", { markedCount: 9, markValue: "weg" }, [de.importSummaryHkPqs(3, 3), de.importSummaryHkMissing(0)]],
  ])("housekeeping lines: %s", (_, patch, lines) => {
    const summary = { filesProcessed: 1, totalInDb: 1, warnings: [], housekeeping: hkOf(patch) };
    render(<ImportSummaryDialog report={{ source: "pq", summary }} onClose={() => {}} />);
    const block = document.querySelector(".import-summary-housekeeping")!;
    expect([...block.children].map((c) => c.textContent)).toEqual([de.importSummaryHkHeading, ...lines]);
  });

  it("closes on OK, Escape and Enter", () => {
    const onClose = vi.fn();
    render(<ImportSummaryDialog report={{ source: "gsak", summary: { filesProcessed: 1, totalInDb: 1, warnings: [] } }} onClose={onClose} />);
    fireEvent.click(screen.getByTestId("import-summary-ok"));
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.keyDown(window, { key: "Enter" });
    expect(onClose).toHaveBeenCalledTimes(3);
  });
});

describe("the CSV formula guard", () => {
  it.each([
    ["=SUM(A1)", "'=SUM(A1)"], ["+1+2", "'+1+2"], ["-33.50000", "-33.50000"], ["-1,5", "-1,5"], ["@x", "'@x"],
    ["\tx", "'\tx"], ["\rx", "'\rx"], ["-", "'-"], ["plain", "plain"], ["+49", "+49"], ["", ""],
  ])("%j → %j", (cell, out) => expect(guardCsvFormula(cell)).toBe(out));
});
