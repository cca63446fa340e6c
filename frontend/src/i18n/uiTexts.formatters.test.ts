import { describe, expect, it } from "vitest";
import { uiTexts } from "./uiTexts";

const { de, en } = uiTexts;

describe("plural forms (singular only for exactly 1)", () => {
  it.each([
    [de.exportMenuSelectionScope(0), "Auswahl aktiv (0 Caches)"],
    [de.exportMenuSelectionScope(1), "Auswahl aktiv (1 Cache)"],
    [de.exportBtnSelectionTitle(1), "1 ausgewählten Cache exportieren"],
    [de.exportBtnSelectionTitle(3), "3 ausgewählte Caches exportieren"],
    [en.exportBtnSelectionTitle(1), "Export 1 selected cache"],
    [en.exportBtnSelectionTitle(0), "Export 0 selected caches"],
    [de.toastCodesCopied(1), "1 GC-Code (kommagetrennt) in die Zwischenablage kopiert."],
    [de.toastCodesCopied(2), "2 GC-Codes (kommagetrennt) in die Zwischenablage kopiert."],
    [en.toastCodesCopied(0), "0 GC codes (comma-separated) copied to clipboard."],
    [de.mapChildWaypointsLoaded(1), "1 Unterwegpunkt eingeblendet"],
    [de.mapChildWaypointsLoaded(4), "4 Unterwegpunkte eingeblendet"],
    [en.mapChildWaypointsLoaded(1), "1 child waypoint shown"],
    [de.importSummaryFiles(1), "1 Datei verarbeitet"],
    [de.importSummaryFiles(2), "2 Dateien verarbeitet"],
    [de.importSummaryEntriesRead(1), "1 Eintrag gelesen"],
    [de.importSummaryWarnings(0), "0 Warnungen"],
    [de.filterGcCodesActiveCount(1), "1 Cache"],
    [de.macroReplacedAllToast(1), "1 Vorkommen ersetzt."],
    [en.macroReplacedAllToast(7), "Replaced 7 occurrences."],
    [de.toastElevationsUpdated(1), "Höhe für 1 Cache gespeichert."],
    [de.toastElevationsUpdated(5), "Höhen für 5 Caches gespeichert."],
    [de.demCacheStats(1, "0.4 MB"), "1 Kachel (0.4 MB)"],
    [de.importSummarySkipped(1), "1 Einträge übersprungen"],
  ])("%s", (actual, expected) => {
    expect(actual).toBe(expected);
  });
});

describe("digit grouping only where marked", () => {
  it.each([
    [de.importSummaryHkMissing(1234), "Nicht in den PQs enthaltene Caches: 1.234"],
    [en.importSummaryHkMissing(1234), "Caches not contained in the PQs: 1,234"],
    [de.transferCacheCounter(1234, 5678), "1.234 / 5.678 Caches"],
    [en.transferCacheCounter(1234, 5678), "1,234 / 5,678 caches"],
    [de.importSummaryTotalInDb(1234), "Gesamt in DB: 1234 Caches"],
    [en.resultCountAll(1234), "1234 caches"],
    [de.importSummaryPgcRowsRead(1234), "1.234 Zeilen gelesen"],
  ])("%s", (actual, expected) => {
    expect(actual).toBe(expected);
  });
});

describe("the calendar puts the day first in German and the month first in English", () => {
  it("reads 5 May with 2 finds", () => {
    expect(de.statsCalendarCellTooltip(de.statsMonthsShort[4], 5, 2)).toBe("5. Mai: 2 Funde");
    expect(en.statsCalendarCellTooltip(en.statsMonthsShort[4], 5, 2)).toBe("May 5: 2 finds");
  });
});

describe("formatters with optional parts", () => {
  it.each([
    [de.toastGpxExported(3, 0, 0), "GPX exportiert: 3 Caches."],
    [de.toastGpxExported(1, 2, 5), "GPX exportiert: 1 Cache, 2 Wegpunkte, 5 Logs."],
    [de.toastZipExported(2, 0, 4), "ZIP-Archiv exportiert: 2 Caches, 4 Logs."],
    [de.toastFormatExported("Garmin GGZ", 1, 1, 0), "Garmin GGZ exportiert: 1 Cache, 1 Wegpunkte."],
    [en.toastFormatExported("KMZ", 2, 0, 1), "KMZ exported: 2 caches, 1 logs."],
    [de.toastTransferDone("move", "Archiv", 0, 0, 0), "Verschoben nach „Archiv“: 0 Caches."],
    [en.toastTransferDone("copy", "Archive", 0, 0, 0), "Copied to “Archive”: 0 caches."],
    [de.toastTransferDone("copy", "Ziel", 3, 0, 2), "Kopiert nach „Ziel“: 3 neu, 2 übersprungen."],
    [en.toastTransferDone("move", "T", 1, 2, 3), "Moved to “T”: 1 new, 2 updated, 3 skipped."],
    [de.importCodesConfirmBtn(0), "Leere Caches anlegen"],
    [de.importCodesConfirmBtn(4), "Leere Caches anlegen (4)"],
    [de.importCodesSuccessToast(5, 0), "5 leere Caches importiert."],
    [de.importCodesSuccessToast(5, 2), "5 leere Caches importiert (2 bereits vorhanden)."],
    [de.mapDrawPolygonHint(2), "Punkte auf der Karte klicken (2/3+) · Esc = Abbruch"],
    [de.mapDrawPolygonHint(3), "3 Punkte gesetzt · Doppelklick, Enter oder „Fertig“ zum Übernehmen"],
    [en.mapDrawPolygonHint(4), "4 points placed · Double-click, Enter, or “Finish” to apply"],
    [de.elevationStatsLine(10, 2, 0), "Vorhanden: 10 · Fehlend: 2"],
    [de.elevationStatsLine(10, 2, 1), "Vorhanden: 10 · Fehlend: 2 · Ungültige Koord.: 1"],
    [de.elevationSummaryText(5, 0, 0, 0, 0), "Aktualisiert: 5"],
    [de.elevationSummaryText(5, 1, 2, 3, 4), "Aktualisiert: 5 · Kacheln geladen: 1 · Übersprungen: 2 · Fehlende Kacheln: 3 · Ohne Wert: 4"],
    [de.macroScopeCounts(3, 10, 0), "3 / 10 gefiltert"],
    [de.macroScopeCounts(3, 10, 2), "3 / 10 gefiltert · 2 markiert"],
    [de.demRegionDone("Benelux", 4, 2, 0, 0, false), "Benelux: 4 Kacheln neu geladen, 2 bereits vorhanden."],
    [de.demRegionDone("Benelux", 4, 2, 1, 0, false), "Benelux: 4 Kacheln neu geladen, 2 bereits vorhanden, 1 fehlgeschlagen."],
    [de.demRegionDone("Benelux", 4, 2, 0, 3, false), "Benelux: 4 Kacheln neu geladen, 2 bereits vorhanden, 3 nicht verfügbar."],
    [de.demRegionDone("Benelux", 4, 2, 1, 3, false), "Benelux: 4 Kacheln neu geladen, 2 bereits vorhanden, 1 fehlgeschlagen, 3 nicht verfügbar."],
    [en.demRegionDone("Benelux", 4, 2, 1, 3, false), "Benelux: 4 tiles newly loaded, 2 already present, 1 failed, 3 not available."],
    [de.demRegionDone("Benelux", 4, 2, 1, 3, true), "Benelux: Download abgebrochen (4 geladen, 2 bereits vorhanden)."],
    [de.browserQuickAddSuccessNew("GC1A", "Harz"), "GC1A zu „Harz“ hinzugefügt"],
    [de.browserQuickAddSuccessNew("", "Harz"), "Cache zu „Harz“ hinzugefügt"],
    [de.pqExcludeOwnHint(""), "Eigene Caches werden beim Verschieben, Löschen, Archivieren und Markieren übersprungen."],
    [de.browserLabsScraping(0, 0), "Gefundene Labs laden: Lese Adventure-Lab-Einträge aus…"],
    [de.browserLabsDone(1234, 0, 1), "Gefundene Labs geladen: 1.234 Lab-Stationen importiert (1 Seite)."],
    [de.browserLabsDone(3, 2, 4), "Gefundene Labs geladen: 3 neu importiert, 2 bereits vorhanden (4 Seiten)."],
    [de.healthCleanPercent("97.5"), "97.5 % ohne Warnungen"],
    [en.healthCleanPercent("97.5"), "97.5% without warnings"],
  ])("%s", (actual, expected) => {
    expect(actual).toBe(expected);
  });
});

describe("lists of names", () => {
  const codes = (n: number) => Array.from({ length: n }, (_, i) => `GC${i + 1}`);

  it.each([
    [codes(12), 12, codes(12).join(", ")],
    [codes(12), 20, `${codes(12).join(", ")} (+8 weitere)`],
    [codes(3), 3, "GC1, GC2, GC3"],
    [codes(15), 15, `${codes(12).join(", ")} (+3 weitere)`],
  ])("importSummaryFnMissingCodes(%j, %i)", (list, total, expected) => {
    expect(de.importSummaryFnMissingCodes(list, total)).toBe(expected);
  });

  it("browserZipConfirmMsg lists up to four names and counts the rest", () => {
    const names = (n: number) => Array.from({ length: n }, (_, i) => `f${i + 1}.gpx`);
    expect(de.browserZipConfirmMsg("pq.zip", names(4), "Harz")).toBe(
      "Das ZIP-Archiv „pq.zip“ enthält 4 GPX-Dateien:\nf1.gpx, f2.gpx, f3.gpx, f4.gpx\n\nMöchtest du diese jetzt in die aktuelle Datenbank „Harz“ importieren?",
    );
    expect(de.browserZipConfirmMsg("pq.zip", names(5), "Harz")).toContain("f1.gpx, f2.gpx, f3.gpx, f4.gpx (+1 weitere)\n");
    expect(de.browserZipConfirmMsg("a.zip", names(1), "X")).toContain("enthält 1 GPX-Datei:\n");
    expect(en.browserZipConfirmMsg("a.zip", names(1), "X")).toContain("import it into");
    expect(en.browserZipConfirmMsg("a.zip", names(2), "X")).toContain("import them into");
  });
});
