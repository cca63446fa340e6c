import { groupDe, groupEn, plural } from "../format";

/** The first twelve codes, and how many more there are. */
function codeList(codes: string[], total: number, more: (rest: number) => string): string {
  const shown = codes.slice(0, 12);
  const rest = total - Math.min(codes.length, 12);
  return shown.join(", ") + (rest > 0 ? more(rest) : "");
}

export const importDe = {
  importCodesModalTitle: "GC-Codes aus Zwischenablage importieren",
  importCodesModalHint: "Füge Text mit GC-Codes oder coord.info-Links ein. Für jeden neuen Code wird ein leerer Cache angelegt, den du später per GPX oder im Browser vervollständigen kannst.",
  importCodesTextareaLabel: "Text mit GC-Codes",
  importCodesTextareaPlaceholder: "z. B. GC12345, GC7ABCD oder https://coord.info/GC5XYZ1",
  importCodesPasteBtn: "Aus Zwischenablage einfügen",
  importCodesClipboardHint: "Zwischenablage konnte nicht automatisch gelesen werden — füge den Text einfach per Strg+V ein.",
  importCodesFoundCount: (count: number) => `${count} erkannt`,
  importCodesNewCount: (count: number) => `${count} neu`,
  importCodesExistingCount: (count: number) => `${count} bereits in DB (übersprungen)`,
  importCodesWillAddTooltip: "Wird als leerer Cache angelegt",
  importCodesAlreadyInDbTooltip: "Bereits in der Datenbank vorhanden",
  importCodesUserData1Label: "Benutzerdaten 1 (optional für neue Caches)",
  importCodesUserData1Placeholder: "z. B. Liste Sommerurlaub",
  importCodesAndPgcBtn: "Importieren & zu Project-GC senden",
  importCodesSendPgcTooltip: "Legt die neuen Caches an und sendet sie anschließend als Liste an Project-GC, um die Details zu laden",
  importCodesConfirmBtn: (newCount: number) =>
    newCount > 0 ? `Leere Caches anlegen (${newCount})` : "Leere Caches anlegen",
  importCodesSuccessToast: (inserted: number, alreadyExisting: number) =>
    alreadyExisting > 0
      ? `${inserted} leere Caches importiert (${alreadyExisting} bereits vorhanden).`
      : `${inserted} leere Caches importiert.`,
  importCodesAllExistedToast: (count: number) => `Alle ${count} Codes sind bereits in der Datenbank vorhanden.`,
  importSummaryGpxTitle: "GPX / ZIP-Import Zusammenfassung",
  importSummaryPqTitle: "Pocket Queries / Housekeeping Zusammenfassung",
  importSummaryHkHeading: "Pocket Queries & Housekeeping",
  importSummaryHkPqs: (downloaded: number, matched: number) => `Heruntergeladene PQs: ${groupDe(downloaded)} von ${groupDe(matched)}`,
  importSummaryHkMissing: (count: number) => `Nicht in den PQs enthaltene Caches: ${groupDe(count)}`,
  importSummaryHkArchived: (count: number) => `Als archiviert markiert: ${groupDe(count)}`,
  importSummaryHkMarked: (count: number, userDataField: number, markText: string) =>
    `Markiert in Benutzerdaten ${userDataField} = „${markText}“: ${groupDe(count)}`,
  importSummaryHkMovedFound: (count: number, targetName: string) =>
    `Gefundene Caches nach „${targetName}“ verschoben: ${groupDe(count)}`,
  importSummaryHkDeletedFound: (count: number) => `Gefundene Caches gelöscht: ${groupDe(count)}`,
  importSummaryHkSkippedOwn: (count: number) => `Eigene Caches übersprungen: ${groupDe(count)}`,
  importSummaryGsakTitle: "GSAK-Import Zusammenfassung",
  importSummaryFieldNotesTitle: "Field-Notes-Import Zusammenfassung",
  importSummaryPgcCsvTitle: "Project-GC CSV-Abgleich Zusammenfassung",
  importSummaryPgcRowsRead: (count: number) => `${groupDe(count)} ${plural(count, "Zeile", "Zeilen")} gelesen`,
  importSummaryPgcMatched: "In der Datenbank gefunden",
  importSummaryPgcUpdated: "Caches aktualisiert",
  importSummaryPgcFpUpdated: "Favoritenpunkte aktualisiert",
  importSummaryPgcArchivedUpdated: "Als archiviert markiert",
  importSummaryPgcDisabledUpdated: "Als deaktiviert markiert",
  importSummaryPgcFoundUpdated: "Auf gefunden gestellt (ohne Datum)",
  importSummaryPgcNotInDb: "Nicht in aktueller Datenbank",
  importSummaryFiles: (count: number) => `${count} ${plural(count, "Datei", "Dateien")} verarbeitet`,
  importSummaryEntriesRead: (count: number) => `${count} ${plural(count, "Eintrag", "Einträge")} gelesen`,
  importSummaryTotalInDb: (count: number) => `Gesamt in DB: ${count} Caches`,
  importSummaryColCategory: "Kategorie",
  importSummaryColNew: "Neu",
  importSummaryColUpdated: "Aktualisiert",
  importSummaryColCount: "Anzahl",
  importSummaryFnFoundUpdated: "Neu als gefunden markiert",
  importSummaryFnAlreadyFound: "Bereits als gefunden markiert",
  importSummaryFnOtherLogs: "Sonstige Logs (DNF / Notiz)",
  importSummaryFnNotesSaved: "Kommentare als Log gespeichert",
  importSummaryFnNotInDb: "Nicht in aktueller Datenbank",
  importSummaryFnMissingCodes: (codes: string[], total: number) => codeList(codes, total, (rest) => ` (+${rest} weitere)`),
  importSummarySkipped: (count: number) => `${count} Einträge übersprungen`,
  importSummaryWarnings: (count: number) => `${count} ${plural(count, "Warnung", "Warnungen")}`,
};

export const importEn: typeof importDe = {
  importCodesModalTitle: "Import GC Codes from Clipboard",
  importCodesModalHint: "Paste text with GC codes or coord.info links. An empty cache is created for every new code, which you can complete later via GPX or in the browser.",
  importCodesTextareaLabel: "Text with GC codes",
  importCodesTextareaPlaceholder: "e.g. GC12345, GC7ABCD or https://coord.info/GC5XYZ1",
  importCodesPasteBtn: "Paste from clipboard",
  importCodesClipboardHint: "The clipboard could not be read automatically — simply paste the text with Ctrl+V.",
  importCodesFoundCount: (count: number) => `${count} recognised`,
  importCodesNewCount: (count: number) => `${count} new`,
  importCodesExistingCount: (count: number) => `${count} already in DB (skipped)`,
  importCodesWillAddTooltip: "Will be created as an empty cache",
  importCodesAlreadyInDbTooltip: "Already in the database",
  importCodesUserData1Label: "User data 1 (optional for new caches)",
  importCodesUserData1Placeholder: "e.g. summer holiday list",
  importCodesAndPgcBtn: "Import & send to Project-GC",
  importCodesSendPgcTooltip: "Creates the new caches and then sends them as a list to Project-GC to load their details",
  importCodesConfirmBtn: (newCount: number) =>
    newCount > 0 ? `Create empty caches (${newCount})` : "Create empty caches",
  importCodesSuccessToast: (inserted: number, alreadyExisting: number) =>
    alreadyExisting > 0
      ? `${inserted} empty caches imported (${alreadyExisting} already present).`
      : `${inserted} empty caches imported.`,
  importCodesAllExistedToast: (count: number) => `All ${count} codes are already in the database.`,
  importSummaryGpxTitle: "GPX / ZIP Import Summary",
  importSummaryPqTitle: "Pocket Queries / Housekeeping Summary",
  importSummaryHkHeading: "Pocket Queries & Housekeeping",
  importSummaryHkPqs: (downloaded: number, matched: number) => `Downloaded PQs: ${groupEn(downloaded)} of ${groupEn(matched)}`,
  importSummaryHkMissing: (count: number) => `Caches not contained in the PQs: ${groupEn(count)}`,
  importSummaryHkArchived: (count: number) => `Marked as archived: ${groupEn(count)}`,
  importSummaryHkMarked: (count: number, userDataField: number, markText: string) =>
    `Marked in user data ${userDataField} = "${markText}": ${groupEn(count)}`,
  importSummaryHkMovedFound: (count: number, targetName: string) =>
    `Found caches moved to "${targetName}": ${groupEn(count)}`,
  importSummaryHkDeletedFound: (count: number) => `Found caches deleted: ${groupEn(count)}`,
  importSummaryHkSkippedOwn: (count: number) => `Own caches skipped: ${groupEn(count)}`,
  importSummaryGsakTitle: "GSAK Import Summary",
  importSummaryFieldNotesTitle: "Field Notes Import Summary",
  importSummaryPgcCsvTitle: "Project-GC CSV Match Summary",
  importSummaryPgcRowsRead: (count: number) => `${groupEn(count)} ${plural(count, "row", "rows")} read`,
  importSummaryPgcMatched: "Found in database",
  importSummaryPgcUpdated: "Caches updated",
  importSummaryPgcFpUpdated: "Favourite points updated",
  importSummaryPgcArchivedUpdated: "Marked as archived",
  importSummaryPgcDisabledUpdated: "Marked as disabled",
  importSummaryPgcFoundUpdated: "Set to found (without date)",
  importSummaryPgcNotInDb: "Not in current database",
  importSummaryFiles: (count: number) => `${count} ${plural(count, "file", "files")} processed`,
  importSummaryEntriesRead: (count: number) => `${count} ${plural(count, "entry", "entries")} read`,
  importSummaryTotalInDb: (count: number) => `Total in DB: ${count} caches`,
  importSummaryColCategory: "Category",
  importSummaryColNew: "New",
  importSummaryColUpdated: "Updated",
  importSummaryColCount: "Count",
  importSummaryFnFoundUpdated: "Newly marked as found",
  importSummaryFnAlreadyFound: "Already marked as found",
  importSummaryFnOtherLogs: "Other logs (DNF / note)",
  importSummaryFnNotesSaved: "Comments saved as log",
  importSummaryFnNotInDb: "Not in current database",
  importSummaryFnMissingCodes: (codes: string[], total: number) => codeList(codes, total, (rest) => ` (+${rest} more)`),
  importSummarySkipped: (count: number) => `${count} entries skipped`,
  importSummaryWarnings: (count: number) => `${count} ${plural(count, "warning", "warnings")}`,
};
