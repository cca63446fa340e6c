import { joinParts, plural } from "../format";

type ExportWords = { cache: string; caches: string; waypoints: string; logs: string };

/** "{caches} Cache(s), {waypoints} …, {logs} …" with the optional parts left out at 0. */
function exportParts(w: ExportWords, caches: number, waypoints: number, logs: number): string {
  return joinParts(
    [
      `${caches} ${plural(caches, w.cache, w.caches)}`,
      waypoints > 0 && `${waypoints} ${w.waypoints}`,
      logs > 0 && `${logs} ${w.logs}`,
    ],
    ", ",
  );
}

const DE: ExportWords = { cache: "Cache", caches: "Caches", waypoints: "Wegpunkte", logs: "Logs" };
const EN: ExportWords = { cache: "cache", caches: "caches", waypoints: "waypoints", logs: "logs" };

type TransferWords = { copied: string; updated: string; skipped: string; none: string };

function transferParts(w: TransferWords, copied: number, updated: number, skipped: number): string {
  const parts = joinParts(
    [copied > 0 && `${copied} ${w.copied}`, updated > 0 && `${updated} ${w.updated}`, skipped > 0 && `${skipped} ${w.skipped}`],
    ", ",
  );
  return parts || w.none;
}

export const toastDe = {
  toastFormatExported: (formatName: string, caches: number, waypoints: number, logs: number) =>
    `${formatName} exportiert: ${exportParts(DE, caches, waypoints, logs)}.`,
  toastZipExported: (caches: number, waypoints: number, logs: number) =>
    `ZIP-Archiv exportiert: ${exportParts(DE, caches, waypoints, logs)}.`,
  toastGpxExported: (caches: number, waypoints: number, logs: number) =>
    `GPX exportiert: ${exportParts(DE, caches, waypoints, logs)}.`,
  toastCsvExported: (caches: number, columns: number) =>
    `CSV exportiert: ${caches} ${plural(caches, "Cache", "Caches")} (${columns} ${plural(columns, "Spalte", "Spalten")}).`,
  toastCodesCopied: (count: number) =>
    `${count} GC-Code${plural(count, "", "s")} (kommagetrennt) in die Zwischenablage kopiert.`,
  importReloadFailed: (error: string) => `Import abgeschlossen, aber die Liste konnte nicht neu geladen werden: ${error}`,
  toastDbCreated: (dbName: string) => `Datenbank „${dbName}“ in AppData angelegt und aktiviert.`,
  toastDbSwitched: (dbName: string, cacheCount: number) => `Gewechselt zu „${dbName}“ (${cacheCount} Caches).`,
  toastDbDeleted: (dbName: string) => `Datenbank „${dbName}“ wurde gelöscht.`,
  toastDbRenamed: (oldName: string, newName: string) => `Datenbank „${oldName}“ wurde in „${newName}“ umbenannt.`,
  toastDbBackedUp: (dbName: string) => `Backup der Datenbank „${dbName}“ erfolgreich gespeichert.`,
  toastCacheDeleted: (gcCode: string) => `Cache ${gcCode} wurde gelöscht.`,
  toastCacheUpdated: (gcCode: string) => `Cache ${gcCode} gespeichert.`,
  toastCachesDeleted: (count: number) => (count === 1 ? "1 Cache wurde gelöscht." : `${count} Caches wurden gelöscht.`),
  toastElevationsUpdated: (count: number) =>
    count === 1 ? "Höhe für 1 Cache gespeichert." : `Höhen für ${count} Caches gespeichert.`,
  toastTransferDone: (mode: string, targetName: string, copied: number, updated: number, skipped: number) => {
    const parts = transferParts({ copied: "neu", updated: "aktualisiert", skipped: "übersprungen", none: "0 Caches" }, copied, updated, skipped);
    return mode === "move" ? `Verschoben nach „${targetName}“: ${parts}.` : `Kopiert nach „${targetName}“: ${parts}.`;
  },
  toastBulkUpdated: (count: number) => (count === 1 ? "1 Cache aktualisiert." : `${count} Caches aktualisiert.`),
  toastUserFlagCleared: (count: number) =>
    count === 1 ? "User-Flag bei 1 Cache zurückgesetzt." : `User-Flag bei ${count} Caches zurückgesetzt.`,
  toastHomeCoordsSet: (label: string) => `Home-Koordinaten auf ${label} gesetzt.`,
  toastCacheCreated: (gcCode: string) => `Cache ${gcCode} angelegt.`,
  toastWpSaved: (code: string) => `Wegpunkt ${code} gespeichert.`,
  toastWpDeleted: (code: string) => `Wegpunkt ${code} gelöscht.`,
  toastGcProfileApplied: "Profildaten in den Einstellungen gespeichert.",
};

export const toastEn: typeof toastDe = {
  toastFormatExported: (formatName: string, caches: number, waypoints: number, logs: number) =>
    `${formatName} exported: ${exportParts(EN, caches, waypoints, logs)}.`,
  toastZipExported: (caches: number, waypoints: number, logs: number) =>
    `ZIP archive exported: ${exportParts(EN, caches, waypoints, logs)}.`,
  toastGpxExported: (caches: number, waypoints: number, logs: number) =>
    `GPX exported: ${exportParts(EN, caches, waypoints, logs)}.`,
  toastCsvExported: (caches: number, columns: number) =>
    `CSV exported: ${caches} ${plural(caches, "cache", "caches")} (${columns} ${plural(columns, "column", "columns")}).`,
  toastCodesCopied: (count: number) => `${count} GC code${plural(count, "", "s")} (comma-separated) copied to clipboard.`,
  importReloadFailed: (error: string) => `Import finished, but the list could not be reloaded: ${error}`,
  toastDbCreated: (dbName: string) => `Database "${dbName}" created in AppData and activated.`,
  toastDbSwitched: (dbName: string, cacheCount: number) => `Switched to "${dbName}" (${cacheCount} caches).`,
  toastDbDeleted: (dbName: string) => `Database "${dbName}" was deleted.`,
  toastDbRenamed: (oldName: string, newName: string) => `Database "${oldName}" was renamed to "${newName}".`,
  toastDbBackedUp: (dbName: string) => `Backup of database "${dbName}" saved successfully.`,
  toastCacheDeleted: (gcCode: string) => `Cache ${gcCode} was deleted.`,
  toastCacheUpdated: (gcCode: string) => `Cache ${gcCode} saved.`,
  toastCachesDeleted: (count: number) => (count === 1 ? "1 cache was deleted." : `${count} caches were deleted.`),
  toastElevationsUpdated: (count: number) =>
    count === 1 ? "Elevation saved for 1 cache." : `Elevations saved for ${count} caches.`,
  toastTransferDone: (mode: string, targetName: string, copied: number, updated: number, skipped: number) => {
    const parts = transferParts({ copied: "new", updated: "updated", skipped: "skipped", none: "0 caches" }, copied, updated, skipped);
    return mode === "move" ? `Moved to “${targetName}”: ${parts}.` : `Copied to “${targetName}”: ${parts}.`;
  },
  toastBulkUpdated: (count: number) => (count === 1 ? "1 cache updated." : `${count} caches updated.`),
  toastUserFlagCleared: (count: number) =>
    count === 1 ? "User flag cleared on 1 cache." : `User flag cleared on ${count} caches.`,
  toastHomeCoordsSet: (label: string) => `Home coordinates set to ${label}.`,
  toastCacheCreated: (gcCode: string) => `Cache ${gcCode} created.`,
  toastWpSaved: (code: string) => `Waypoint ${code} saved.`,
  toastWpDeleted: (code: string) => `Waypoint ${code} deleted.`,
  toastGcProfileApplied: "Profile data saved in the settings.",
};
