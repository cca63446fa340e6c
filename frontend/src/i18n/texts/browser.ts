import { groupDe, groupEn, plural } from "../format";

/** Up to four names in full; beyond that the first four and a count of the rest. */
function zipNameList(names: string[], more: (rest: number) => string): string {
  if (names.length <= 4) return names.join(", ");
  return `${names.slice(0, 4).join(", ")}${more(names.length - 4)}`;
}

export const browserDe = {
  browserBack: "Zurück",
  browserForward: "Vorwärts",
  browserReload: "Neu laden",
  browserNewTab: "Neuer Tab",
  browserCloseTab: "Tab schließen",
  browserTabFallbackLabel: "Tab",
  browserGpxOnlyBadge: "Nur GPX / ZIP / CSV",
  browserGpxOnlyTooltip: (dbName: string) =>
    `Nur GPX-, ZIP- und CSV-Downloads sind erlaubt. GPX/ZIP können importiert und Project-GC-CSV-Dateien nach Rückfrage mit „${dbName}“ abgeglichen werden.`,
  browserNoDbBadge: "Keine DB aktiv",
  browserNoDbTooltip: "Wähle oder erstelle oben eine Datenbank, um heruntergeladene GPX-Dateien direkt zu importieren.",
  browserLoadingText: "Webseite wird geladen...",
  browserPausedOverlay: "Browser-Ansicht vorübergehend ausgeblendet",
  browserProgressDownloading: (fileName: string) => `Lade „${fileName}“ herunter...`,
  browserProgressExtracting: (fileName: string) => `Entpacke „${fileName}“...`,
  browserProgressImporting: "Importiere GPX-Dateien...",
  browserPgcOpening: (listName: string) => `Project-GC-Import „${listName}“: Öffne Project-GC…`,
  browserPgcWaitingLogin: (listName: string) =>
    `Project-GC-Import „${listName}“: Bitte bei Project-GC einloggen – der Import startet danach automatisch.`,
  browserPgcCreating: (listName: string, batch: number, batches: number, totalCodes: number) =>
    `Erstelle Project-GC-Liste „${listName}“ (Paket ${groupDe(batch)} / ${groupDe(batches)}, gesamt ${groupDe(totalCodes)} Caches)…`,
  browserPgcAdding: (listName: string, batch: number, batches: number, importedCodes: number, totalCodes: number) =>
    `Füge Caches zu „${listName}“ hinzu (Paket ${groupDe(batch)} / ${groupDe(batches)} – ${groupDe(importedCodes)} / ${groupDe(totalCodes)})…`,
  browserPgcDone: (listName: string, totalCodes: number) =>
    `Project-GC-Liste „${listName}“ mit ${groupDe(totalCodes)} Caches erfolgreich importiert.`,
  browserPgcCancelled: (listName: string) => `Project-GC-Import „${listName}“ wurde abgebrochen.`,
  browserPgcFailed: "Project-GC-Import fehlgeschlagen.",
  browserLabsOpening: "Gefundene Labs laden: Öffne Geocaching.com und lese die Benutzerkennung…",
  browserLabsWaitingLogin: "Gefundene Labs laden: Bitte bei Geocaching.com anmelden – der Import läuft danach automatisch weiter.",
  browserLabsLoadingPage: "Gefundene Labs laden: Öffne Adventure-Lab-Logs…",
  browserLabsConfiguringPageSize: "Gefundene Labs laden: Stelle maximale Einträge pro Seite ein…",
  browserLabsScraping: (pagesVisited: number, stagesFound: number) =>
    pagesVisited > 0
      ? `Gefundene Labs laden: Seite ${pagesVisited} verarbeitet (${groupDe(stagesFound)} Lab-Stationen gefunden)…`
      : "Gefundene Labs laden: Lese Adventure-Lab-Einträge aus…",
  browserLabsSaving: (count: number) =>
    `Gefundene Labs laden: Speichere ${groupDe(count)} Lab-Stationen in der Datenbank…`,
  browserLabsDone: (imported: number, alreadyPresent: number, pages: number) => {
    const pageText = `${pages} ${plural(pages, "Seite", "Seiten")}`;
    return alreadyPresent > 0
      ? `Gefundene Labs geladen: ${groupDe(imported)} neu importiert, ${groupDe(alreadyPresent)} bereits vorhanden (${pageText}).`
      : `Gefundene Labs geladen: ${groupDe(imported)} Lab-Stationen importiert (${pageText}).`;
  },
  browserLabsCancelled: "Laden der gefundenen Labs wurde abgebrochen.",
  browserLabsFailed: "Fehler beim Laden der gefundenen Labs.",
  browserPqOpening: "Pocket Queries: Öffne Geocaching.com Pocket Queries…",
  browserPqWaitingLogin: "Pocket Queries: Bitte bei Geocaching.com anmelden – der Download startet danach automatisch.",
  browserPqOpeningTab: "Pocket Queries: Öffne „Zum Herunterladen bereit“-Tab…",
  browserPqDownloading: (index: number, total: number, pqName: string) =>
    `Pocket Queries: Lade PQ ${groupDe(index)} / ${groupDe(total)} („${pqName}“)…`,
  browserPqImporting: (index: number, total: number) =>
    `Pocket Queries: Importiere ${groupDe(index)} / ${groupDe(total)} PQs und führe Housekeeping aus…`,
  browserPqCancelled: "Pocket-Query-Download / Housekeeping wurde abgebrochen.",
  browserPqFailed: "Fehler beim Laden der Pocket Queries / Housekeeping.",
  browserQuickAddBtn: "Zur Datenbank hinzufügen",
  browserQuickAddTooltip: (dbName: string, code: string) =>
    `${code || "Cache"} direkt als GPX in „${dbName}“ importieren`,
  browserQuickAddListTooltip: (dbName: string) => `Geöffnete Liste als GPX in „${dbName}“ importieren (nach Rückfrage)`,
  browserQuickAddDisabledNoListing: "Nur aktiv auf einem Cache-Listing oder einer Liste mit GPX-Download.",
  browserQuickAddDisabledNoDb: "Bitte zuerst eine Datenbank öffnen oder anlegen.",
  browserQuickAddListConfirmTitle: "Liste importieren",
  browserQuickAddListConfirmMsg: (dbName: string) =>
    `Möchtest du die geöffnete Liste als GPX herunterladen und in die aktuelle Datenbank „${dbName}“ importieren?`,
  browserQuickAddSuccessNew: (code: string, dbName: string) => `${code || "Cache"} zu „${dbName}“ hinzugefügt`,
  browserQuickAddSuccessUpdated: (code: string, dbName: string) => `${code || "Cache"} in „${dbName}“ aktualisiert`,
  browserQuickAddListSuccess: (imported: number, updated: number, dbName: string) =>
    `Liste in „${dbName}“ importiert (${groupDe(imported)} neu, ${groupDe(updated)} akt.)`,
  browserDownloadBlocked: (fileName: string) =>
    `Download von „${fileName}“ blockiert — im integrierten Browser sind nur GPX-, ZIP- und CSV-Dateien erlaubt.`,
  browserDownloadFailed: (fileName: string, error: string) => `Download von „${fileName}“ fehlgeschlagen: ${error}`,
  browserZipNoGpx: (zipName: string) => `Das ZIP-Archiv „${zipName}“ enthält keine GPX-Dateien.`,
  browserZipExtractError: (zipName: string, error: string) =>
    `ZIP-Archiv „${zipName}“ konnte nicht entpackt werden: ${error}`,
  browserGpxConfirmTitle: "GPX-Datei importieren",
  browserGpxConfirmMsg: (fileName: string, dbName: string) =>
    `Die GPX-Datei „${fileName}“ wurde heruntergeladen.\n\nMöchtest du sie jetzt in die aktuelle Datenbank „${dbName}“ importieren?`,
  browserZipConfirmTitle: "GPX aus ZIP-Archiv importieren",
  browserZipConfirmMsg: (zipName: string, gpxNames: string[], dbName: string) => {
    const n = gpxNames.length;
    const list = zipNameList(gpxNames, (rest) => ` (+${rest} weitere)`);
    return `Das ZIP-Archiv „${zipName}“ enthält ${n} ${plural(n, "GPX-Datei", "GPX-Dateien")}:\n${list}\n\nMöchtest du diese jetzt in die aktuelle Datenbank „${dbName}“ importieren?`;
  },
  browserGpxConfirmOk: "Importieren",
  browserCsvConfirmTitle: "Project-GC CSV verarbeiten",
  browserCsvConfirmMsg: (fileName: string, dbName: string) =>
    `Die CSV-Datei „${fileName}“ wurde heruntergeladen.\n\nMöchtest du vorhandene Caches in der aktuellen Datenbank „${dbName}“ damit aktualisieren (Favoritenpunkte, Status Archiviert/Deaktiviert und Gefunden)?`,
  browserCsvConfirmOk: "Aktualisieren",
  browserGpxNoDbWarning: (fileName: string) =>
    `„${fileName}“ wurde heruntergeladen, aber es ist aktuell keine Datenbank geöffnet. Bitte wähle zuerst eine Datenbank aus.`,
};

export const browserEn: typeof browserDe = {
  browserBack: "Back",
  browserForward: "Forward",
  browserReload: "Reload",
  browserNewTab: "New tab",
  browserCloseTab: "Close tab",
  browserTabFallbackLabel: "Tab",
  browserGpxOnlyBadge: "GPX / ZIP / CSV only",
  browserGpxOnlyTooltip: (dbName: string) =>
    `Only GPX, ZIP and CSV downloads are allowed. GPX/ZIP can be imported, and Project-GC CSV files can be matched against "${dbName}" after confirmation.`,
  browserNoDbBadge: "No DB active",
  browserNoDbTooltip: "Choose or create a database above to import downloaded GPX files directly.",
  browserLoadingText: "Loading web page...",
  browserPausedOverlay: "Browser view temporarily hidden",
  browserProgressDownloading: (fileName: string) => `Downloading "${fileName}"...`,
  browserProgressExtracting: (fileName: string) => `Extracting "${fileName}"...`,
  browserProgressImporting: "Importing GPX files...",
  browserPgcOpening: (listName: string) => `Project-GC import "${listName}": Opening Project-GC…`,
  browserPgcWaitingLogin: (listName: string) =>
    `Project-GC import "${listName}": Please log in to Project-GC – the import then starts automatically.`,
  browserPgcCreating: (listName: string, batch: number, batches: number, totalCodes: number) =>
    `Creating Project-GC list "${listName}" (batch ${groupEn(batch)} / ${groupEn(batches)}, ${groupEn(totalCodes)} caches in total)…`,
  browserPgcAdding: (listName: string, batch: number, batches: number, importedCodes: number, totalCodes: number) =>
    `Adding caches to "${listName}" (batch ${groupEn(batch)} / ${groupEn(batches)} – ${groupEn(importedCodes)} / ${groupEn(totalCodes)})…`,
  browserPgcDone: (listName: string, totalCodes: number) =>
    `Project-GC list "${listName}" with ${groupEn(totalCodes)} caches imported successfully.`,
  browserPgcCancelled: (listName: string) => `Project-GC import "${listName}" was cancelled.`,
  browserPgcFailed: "Project-GC import failed.",
  browserLabsOpening: "Loading found Labs: Opening Geocaching.com and reading the user id…",
  browserLabsWaitingLogin: "Loading found Labs: Please log in to Geocaching.com – the import then continues automatically.",
  browserLabsLoadingPage: "Loading found Labs: Opening Adventure Lab logs…",
  browserLabsConfiguringPageSize: "Loading found Labs: Setting maximum entries per page…",
  browserLabsScraping: (pagesVisited: number, stagesFound: number) =>
    pagesVisited > 0
      ? `Loading found Labs: Page ${pagesVisited} processed (${groupEn(stagesFound)} Lab stages found)…`
      : "Loading found Labs: Reading Adventure Lab entries…",
  browserLabsSaving: (count: number) => `Loading found Labs: Saving ${groupEn(count)} Lab stages to the database…`,
  browserLabsDone: (imported: number, alreadyPresent: number, pages: number) => {
    const pageText = `${pages} ${plural(pages, "page", "pages")}`;
    return alreadyPresent > 0
      ? `Found Labs loaded: ${groupEn(imported)} newly imported, ${groupEn(alreadyPresent)} already present (${pageText}).`
      : `Found Labs loaded: ${groupEn(imported)} Lab stages imported (${pageText}).`;
  },
  browserLabsCancelled: "Loading the found Labs was cancelled.",
  browserLabsFailed: "Error while loading the found Labs.",
  browserPqOpening: "Pocket Queries: Opening Geocaching.com pocket queries…",
  browserPqWaitingLogin: "Pocket Queries: Please log in to Geocaching.com – the download then starts automatically.",
  browserPqOpeningTab: "Pocket Queries: Opening the \"Ready for Download\" tab…",
  browserPqDownloading: (index: number, total: number, pqName: string) =>
    `Pocket Queries: Downloading PQ ${groupEn(index)} / ${groupEn(total)} ("${pqName}")…`,
  browserPqImporting: (index: number, total: number) =>
    `Pocket Queries: Importing ${groupEn(index)} / ${groupEn(total)} PQs and running housekeeping…`,
  browserPqCancelled: "Pocket query download / housekeeping was cancelled.",
  browserPqFailed: "Error while loading the pocket queries / housekeeping.",
  browserQuickAddBtn: "Add to database",
  browserQuickAddTooltip: (dbName: string, code: string) => `Import ${code || "cache"} directly as GPX into "${dbName}"`,
  browserQuickAddListTooltip: (dbName: string) => `Import the open list as GPX into "${dbName}" (after confirmation)`,
  browserQuickAddDisabledNoListing: "Only active on a cache listing or a list with GPX download.",
  browserQuickAddDisabledNoDb: "Please open or create a database first.",
  browserQuickAddListConfirmTitle: "Import list",
  browserQuickAddListConfirmMsg: (dbName: string) =>
    `Do you want to download the open list as GPX and import it into the current database "${dbName}"?`,
  browserQuickAddSuccessNew: (code: string, dbName: string) => `${code || "Cache"} added to "${dbName}"`,
  browserQuickAddSuccessUpdated: (code: string, dbName: string) => `${code || "Cache"} updated in "${dbName}"`,
  browserQuickAddListSuccess: (imported: number, updated: number, dbName: string) =>
    `List imported into "${dbName}" (${groupEn(imported)} new, ${groupEn(updated)} upd.)`,
  browserDownloadBlocked: (fileName: string) =>
    `Download of "${fileName}" blocked — only GPX, ZIP and CSV files are allowed in the built-in browser.`,
  browserDownloadFailed: (fileName: string, error: string) => `Download of "${fileName}" failed: ${error}`,
  browserZipNoGpx: (zipName: string) => `The ZIP archive "${zipName}" contains no GPX files.`,
  browserZipExtractError: (zipName: string, error: string) => `ZIP archive "${zipName}" could not be extracted: ${error}`,
  browserGpxConfirmTitle: "Import GPX File",
  browserGpxConfirmMsg: (fileName: string, dbName: string) =>
    `The GPX file "${fileName}" has been downloaded.\n\nDo you want to import it into the current database "${dbName}" now?`,
  browserZipConfirmTitle: "Import GPX from ZIP Archive",
  browserZipConfirmMsg: (zipName: string, gpxNames: string[], dbName: string) => {
    const n = gpxNames.length;
    const list = zipNameList(gpxNames, (rest) => ` (+${rest} more)`);
    return `The ZIP archive "${zipName}" contains ${n} ${plural(n, "GPX file", "GPX files")}:\n${list}\n\nDo you want to import ${plural(n, "it", "them")} into the current database "${dbName}" now?`;
  },
  browserGpxConfirmOk: "Import",
  browserCsvConfirmTitle: "Process Project-GC CSV",
  browserCsvConfirmMsg: (fileName: string, dbName: string) =>
    `The CSV file "${fileName}" has been downloaded.\n\nDo you want to update existing caches in the current database "${dbName}" with it (favourite points, archived/disabled and found status)?`,
  browserCsvConfirmOk: "Update",
  browserGpxNoDbWarning: (fileName: string) =>
    `"${fileName}" has been downloaded, but no database is open at the moment. Please choose a database first.`,
};
