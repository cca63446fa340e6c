export const demDe = {
  demSectionTitle: "Lokale Offline-DEM-Kacheln (SRTM 90 m)",
  demCacheStats: (tiles: number, sizeText: string) =>
    tiles === 1 ? `1 Kachel (${sizeText})` : `${tiles} Kacheln (${sizeText})`,
  demClearBtn: "Lokale Kacheln löschen",
  demClearConfirm: (tiles: number) =>
    `Sollen alle ${tiles} lokal gespeicherten DEM-Höhenkacheln gelöscht werden? Bereits berechnete Höhen in deinen Datenbanken bleiben erhalten.`,
  demRegionDe: "Deutschland",
  demRegionDach: "DACH (DE/AT/CH)",
  demRegionBenelux: "Benelux",
  demRegionAlps: "Alpenraum",
  demRegionReady: "Bereit",
  demRegionDownloadBtn: "Laden",
  demRegionDone: (regionName: string, downloaded: number, alreadyCached: number, failed: number, notAvailable: number, cancelled: boolean) =>
    cancelled
      ? `${regionName}: Download abgebrochen (${downloaded} geladen, ${alreadyCached} bereits vorhanden).`
      : `${regionName}: ${downloaded} Kacheln neu geladen, ${alreadyCached} bereits vorhanden${failed > 0 ? `, ${failed} fehlgeschlagen` : ""}${notAvailable > 0 ? `, ${notAvailable} nicht verfügbar` : ""}.`,
  demAutoDownloadLabel: "Fehlende Kacheln für gewählte Caches automatisch einmalig nachladen",
  demNeededTilesAllOffline: (total: number) =>
    `Benötigte Kacheln: ${total} — alle lokal vorhanden (100 % offline, sofortige Berechnung).`,
  demNeededTilesMixed: (total: number, cached: number, missing: number) =>
    `Benötigte Kacheln: ${total} (${cached} lokal vorhanden, ${missing} fehlen noch).`,
  demProgressDownloading: "Lade Offline-DEM-Kacheln...",
  demProgressDownloadingTile: (tileName: string) => `Lade Kachel ${tileName}...`,
  demProgressCalculating: "Berechne Höhen offline...",
};

export const demEn: typeof demDe = {
  demSectionTitle: "Local offline DEM tiles (SRTM 90 m)",
  demCacheStats: (tiles: number, sizeText: string) => (tiles === 1 ? `1 tile (${sizeText})` : `${tiles} tiles (${sizeText})`),
  demClearBtn: "Delete local tiles",
  demClearConfirm: (tiles: number) =>
    `Delete all ${tiles} locally stored DEM elevation tiles? Elevations already computed in your databases are kept.`,
  demRegionDe: "Germany",
  demRegionDach: "DACH (DE/AT/CH)",
  demRegionBenelux: "Benelux",
  demRegionAlps: "Alpine region",
  demRegionReady: "Ready",
  demRegionDownloadBtn: "Load",
  demRegionDone: (regionName: string, downloaded: number, alreadyCached: number, failed: number, notAvailable: number, cancelled: boolean) =>
    cancelled
      ? `${regionName}: Download cancelled (${downloaded} loaded, ${alreadyCached} already present).`
      : `${regionName}: ${downloaded} tiles newly loaded, ${alreadyCached} already present${failed > 0 ? `, ${failed} failed` : ""}${notAvailable > 0 ? `, ${notAvailable} not available` : ""}.`,
  demAutoDownloadLabel: "Automatically fetch missing tiles for the chosen caches once",
  demNeededTilesAllOffline: (total: number) =>
    `Tiles needed: ${total} — all available locally (100% offline, instant computation).`,
  demNeededTilesMixed: (total: number, cached: number, missing: number) =>
    `Tiles needed: ${total} (${cached} available locally, ${missing} still missing).`,
  demProgressDownloading: "Loading offline DEM tiles...",
  demProgressDownloadingTile: (tileName: string) => `Loading tile ${tileName}...`,
  demProgressCalculating: "Computing elevations offline...",
};
