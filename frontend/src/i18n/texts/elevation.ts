import { joinParts } from "../format";

type SummaryWords = { updated: string; tiles: string; skipped: string; missingTiles: string; withoutValue: string };

function summary(w: SummaryWords, updated: number, tiles: number, skipped: number, missingTiles: number, withoutValue: number) {
  return joinParts(
    [
      `${w.updated}: ${updated}`,
      tiles > 0 && `${w.tiles}: ${tiles}`,
      skipped > 0 && `${w.skipped}: ${skipped}`,
      missingTiles > 0 && `${w.missingTiles}: ${missingTiles}`,
      withoutValue > 0 && `${w.withoutValue}: ${withoutValue}`,
    ],
    " · ",
  );
}

export const elevationDe = {
  elevationModalTitle: "Höhen über Normalnull (Offline-DEM)",
  elevationModalInfo: "Berechnet Höhen (m ü. NN) blitzschnell komplett lokal aus kompakten 1°×1°-SRTM-Höhenkacheln (90 m, ~0,4 MB/Kachel). Fehlende Kacheln lassen sich einmalig als Regionen-Paket oder automatisch vom SRVN-Kachelserver (Fallback: AWS Open Data) nachladen — ganz ohne API-Limit.",
  elevationScopeLabel: "Bereich",
  elevationScopeSelected: (count: number) => `Ausgewählte (${count})`,
  elevationScopeFiltered: (count: number) => `Aktueller Filter (${count})`,
  elevationScopeAll: (count: number) => `Gesamte Datenbank (${count})`,
  elevationModeLabel: "Modus",
  elevationModeMissing: (count: number) => `Nur fehlende Höhen berechnen (${count})`,
  elevationModeOverwrite: (count: number) => `Alle vorhandenen Höhen neu berechnen (${count})`,
  elevationStatsLine: (existing: number, missing: number, invalid: number) =>
    joinParts([`Vorhanden: ${existing}`, `Fehlend: ${missing}`, invalid > 0 && `Ungültige Koord.: ${invalid}`], " · "),
  elevationRunning: "Berechne Höhen...",
  elevationCancelling: "Breche ab...",
  elevationDoneTitle: "Höhenberechnung abgeschlossen",
  elevationDoneCancelled: "Vorgang abgebrochen (Zwischenstand gespeichert)",
  elevationSummaryText: (updated: number, tilesDownloaded: number, skipped: number, missingTiles: number, withoutValue: number) =>
    summary(
      { updated: "Aktualisiert", tiles: "Kacheln geladen", skipped: "Übersprungen", missingTiles: "Fehlende Kacheln", withoutValue: "Ohne Wert" },
      updated, tilesDownloaded, skipped, missingTiles, withoutValue,
    ),
  elevationStartBtn: (count: number) => `Höhen berechnen (${count})`,
  elevationUnitFull: "ü. NN",
};

export const elevationEn: typeof elevationDe = {
  elevationModalTitle: "Elevation Above Sea Level (Offline DEM)",
  elevationModalInfo: "Computes elevations (m above sea level) in no time, fully locally, from compact 1°×1° SRTM elevation tiles (90 m, ~0.4 MB/tile). Missing tiles can be fetched once as a region pack or automatically from the SRVN tile server (fallback: AWS Open Data) — without any API limit.",
  elevationScopeLabel: "Scope",
  elevationScopeSelected: (count: number) => `Selected (${count})`,
  elevationScopeFiltered: (count: number) => `Current filter (${count})`,
  elevationScopeAll: (count: number) => `Whole database (${count})`,
  elevationModeLabel: "Mode",
  elevationModeMissing: (count: number) => `Only compute missing elevations (${count})`,
  elevationModeOverwrite: (count: number) => `Recompute all existing elevations (${count})`,
  elevationStatsLine: (existing: number, missing: number, invalid: number) =>
    joinParts([`Present: ${existing}`, `Missing: ${missing}`, invalid > 0 && `Invalid coords: ${invalid}`], " · "),
  elevationRunning: "Computing elevations...",
  elevationCancelling: "Cancelling...",
  elevationDoneTitle: "Elevation computation finished",
  elevationDoneCancelled: "Cancelled (progress so far saved)",
  elevationSummaryText: (updated: number, tilesDownloaded: number, skipped: number, missingTiles: number, withoutValue: number) =>
    summary(
      { updated: "Updated", tiles: "Tiles loaded", skipped: "Skipped", missingTiles: "Missing tiles", withoutValue: "Without value" },
      updated, tilesDownloaded, skipped, missingTiles, withoutValue,
    ),
  elevationStartBtn: (count: number) => `Compute elevations (${count})`,
  elevationUnitFull: "a.s.l.",
};
