// The browser's pure rules: listing addresses, the Project-GC list, the
// hand-over's questions and pills, and what a site import's end says.
import { describe, expect, it } from "vitest";
import { uiTexts } from "../../i18n/uiTexts";
import type { LabsImportStatus, PgcImportStatus, PqImportStatus } from "../../domain/browserRecords";
import { gpxConfirmation, gpxFirstProgress, gpxImportArgs, quickAddSuccessText } from "./handoverMessages";
import { listingAddress } from "./listingAddress";
import { projectGcCodes, projectGcListName } from "./projectGcList";
import { siteImportOutcome } from "./siteImportOutcome";
import { gpxEvent } from "./testing/downloadEvents";

const de = uiTexts.de;

describe("listingAddress", () => {
  it.each([
    ["  coord.info/GC1A2B  ", "https://coord.info/GC1A2B"],
    ["HTTP://www.geocaching.com/geocache/GC1", "HTTP://www.geocaching.com/geocache/GC1"],
    ["https://x.test/a", "https://x.test/a"],
    ["Https://x.test/a", "Https://x.test/a"],
    ["http:/x.test", "https://http:/x.test"],
    ["   ", null],
    ["", null],
  ])("%j opens %j", (text, address) => {
    expect(listingAddress(text)).toBe(address);
  });
});

describe("the Project-GC list", () => {
  it("is named after the collection, SRVN_Export without a name", () => {
    expect([projectGcListName("Meine"), projectGcListName(null), projectGcListName("")]).toEqual(["SRVN_Meine", "SRVN_Export", "SRVN_Export"]);
  });

  it("keeps the trimmed GC codes only", () => {
    expect(projectGcCodes([" gc1a2b ", "GC2000", "OC1234", "GC", "GC12 34", "GCÄ1", "", "GCABC\n"])).toEqual(["gc1a2b", "GC2000", "GCABC"]);
  });
});

describe("the ZIP question", () => {
  const names = (n: number) => Array.from({ length: n }, (_, i) => `pq${i + 1}.gpx`);
  it.each([
    [1, "enthält 1 GPX-Datei:\npq1.gpx\n\n"],
    [4, "enthält 4 GPX-Dateien:\npq1.gpx, pq2.gpx, pq3.gpx, pq4.gpx\n\n"],
    [5, "enthält 5 GPX-Dateien:\npq1.gpx, pq2.gpx, pq3.gpx, pq4.gpx (+1 weitere)\n\n"],
    [7, "enthält 7 GPX-Dateien:\npq1.gpx, pq2.gpx, pq3.gpx, pq4.gpx (+3 weitere)\n\n"],
  ])("with %i names lists them up to four", (n, part) => {
    const q = gpxConfirmation(gpxEvent({ fromZip: true, fileName: "PQs.zip", gpxNames: names(n) }), "Meine", de);
    expect(q.title).toBe("GPX aus ZIP-Archiv importieren");
    expect(q.okLabel).toBe("Importieren");
    expect(q.text).toBe(`Das ZIP-Archiv „PQs.zip“ ${part}Möchtest du diese jetzt in die aktuelle Datenbank „Meine“ importieren?`);
  });

  it("asks of a single GPX file in its own words", () => {
    const q = gpxConfirmation(gpxEvent(), "Meine", de);
    expect([q.title, q.text]).toEqual([
      "GPX-Datei importieren",
      "Die GPX-Datei „GC1A2B3.gpx“ wurde heruntergeladen.\n\nMöchtest du sie jetzt in die aktuelle Datenbank „Meine“ importieren?",
    ]);
  });
});

describe("the GPX hand-over's records", () => {
  it("counts the files of an archive and names the progress after the download, else the path", () => {
    const zip = gpxEvent({ fromZip: true, fileName: "", paths: ["/dl/zip_1/a.gpx", "/dl/zip_1/b.gpx"], pageFavoritePoints: 7, pageFavoriteGcCode: "GC1" });
    expect(gpxFirstProgress(zip)).toEqual({ kind: "import", stage: "parsing", current: 0, total: 0, label: "a.gpx", fileIndex: 1, fileTotal: 2 });
    expect(gpxImportArgs(zip)).toEqual({ paths: zip.paths, fromBrowser: false, pageFavoritePoints: null, pageFavoriteGcCode: null });
    const single = gpxEvent({ pageFavoritePoints: 7, pageFavoriteGcCode: "GC1A2B3" });
    expect(gpxFirstProgress(single)).toMatchObject({ label: "GC1A2B3.gpx", fileIndex: null, fileTotal: null });
    expect(gpxImportArgs(single)).toEqual({ paths: single.paths, fromBrowser: true, pageFavoritePoints: 7, pageFavoriteGcCode: "GC1A2B3" });
    expect(gpxFirstProgress(gpxEvent({ fileName: "", paths: [] })).label).toBe("GPX");
  });

  it.each([
    ["a new cache by the page's code", gpxEvent({ pageFavoriteGcCode: "GC9ZZ" }), { imported: 1, updated: 0 }, "GC9ZZ zu „Meine“ hinzugefügt"],
    ["an updated cache by the file's code", gpxEvent({ fileName: "gc1a2b3.gpx" }), { imported: 0, updated: 1 }, "GC1A2B3 in „Meine“ aktualisiert"],
    ["a cache without any code", gpxEvent({ fileName: "download.gpx" }), { imported: 1, updated: 0 }, "Cache zu „Meine“ hinzugefügt"],
    ["several caches", gpxEvent(), { imported: 2, updated: 1 }, "Liste in „Meine“ importiert (2 neu, 1 akt.)"],
    ["an archive", gpxEvent({ fromZip: true }), { imported: 1, updated: 0 }, "Liste in „Meine“ importiert (1 neu, 0 akt.)"],
    ["a large list", gpxEvent({ fromZip: true }), { imported: 1234, updated: 5678 }, "Liste in „Meine“ importiert (1.234 neu, 5.678 akt.)"],
  ])("the quick-add pill for %s", (_, e, summary, text) => {
    expect(quickAddSuccessText(e, summary, "Meine", de)).toBe(text);
  });
});

describe("the end of a site import", () => {
  const pgc = (extra: Partial<PgcImportStatus>): PgcImportStatus => ({
    active: false, stage: "done", listName: "SRVN_Meine", currentBatch: 2, totalBatches: 2, importedCodes: 1234, totalCodes: 1234, error: null, ...extra,
  });
  const labs = (extra: Partial<LabsImportStatus>): LabsImportStatus => ({
    active: false, stage: "done", pagesVisited: 1, scrapedCount: 1234, importedCount: 1234, skippedCount: 0, error: null, ...extra,
  });
  const pq = (extra: Partial<PqImportStatus>): PqImportStatus => ({
    active: false, stage: "done", currentPqIndex: 2, totalPqs: 2, currentPqName: "Harz", error: null, summary: null, ...extra,
  });

  it.each([
    ["pgc done", siteImportOutcome("pgc", pgc({}), de), { pill: "Project-GC-Liste „SRVN_Meine“ mit 1.234 Caches erfolgreich importiert." }],
    ["pgc error", siteImportOutcome("pgc", pgc({ stage: "error", error: "Liste nicht angelegt" }), de), { notice: { kind: "error", text: "Liste nicht angelegt" } }],
    ["pgc error without text", siteImportOutcome("pgc", pgc({ stage: "error", error: "" }), de), { notice: { kind: "error", text: "Project-GC-Import fehlgeschlagen." } }],
    ["pgc cancelled", siteImportOutcome("pgc", pgc({ stage: "cancelled" }), de), { notice: { kind: "info", text: "Project-GC-Import „SRVN_Meine“ wurde abgebrochen." } }],
    [
      "labs done, one page",
      siteImportOutcome("labs", labs({}), de),
      { pill: "Gefundene Labs geladen: 1.234 Lab-Stationen importiert (1 Seite).", successToast: "Gefundene Labs geladen: 1.234 Lab-Stationen importiert (1 Seite).", reload: true },
    ],
    [
      "labs done, some present",
      siteImportOutcome("labs", labs({ importedCount: 3, skippedCount: 1500, pagesVisited: 4 }), de),
      { pill: "Gefundene Labs geladen: 3 neu importiert, 1.500 bereits vorhanden (4 Seiten).", successToast: "Gefundene Labs geladen: 3 neu importiert, 1.500 bereits vorhanden (4 Seiten).", reload: true },
    ],
    ["labs error", siteImportOutcome("labs", labs({ stage: "error", error: null }), de), { notice: { kind: "error", text: "Fehler beim Laden der gefundenen Labs." } }],
    ["labs cancelled", siteImportOutcome("labs", labs({ stage: "cancelled" }), de), { notice: { kind: "info", text: "Laden der gefundenen Labs wurde abgebrochen." } }],
    ["pq done", siteImportOutcome("pq", pq({ summary: { imported: 5 } }), de), { reload: true, report: { source: "pq", summary: { imported: 5 } } }],
    ["pq done without summary", siteImportOutcome("pq", pq({}), de), { reload: true, report: undefined }],
    ["pq error", siteImportOutcome("pq", pq({ stage: "error", error: "" }), de), { notice: { kind: "error", text: "Fehler beim Laden der Pocket Queries / Housekeeping." } }],
    ["pq cancelled", siteImportOutcome("pq", pq({ stage: "cancelled" }), de), { notice: { kind: "info", text: "Pocket-Query-Download / Housekeeping wurde abgebrochen." } }],
    ["an unknown stage", siteImportOutcome("pq", pq({ stage: "idle" }), de), {}],
  ])("%s", (_, outcome, expected) => {
    expect(outcome).toEqual(expected);
  });

  it("writes English counts with English grouping", () => {
    expect(siteImportOutcome("labs", labs({ pagesVisited: 2 }), uiTexts.en).pill).toBe("Found Labs loaded: 1,234 Lab stages imported (2 pages).");
  });
});
