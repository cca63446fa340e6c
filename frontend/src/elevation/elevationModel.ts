// What the elevation dialog computes itself: the caches in scope, their
// counts, the tiles a run would need, and its display texts.
import type { CacheRecord } from "../domain/cacheRecord";
import type { UiTextTable } from "../i18n/uiTexts";
import type { DemRegionResult, ElevationProgress } from "../domain/elevationRecords";

export type ElevationScope = "selected" | "filtered" | "all";

type Point = Pick<CacheRecord, "lat" | "lon">;

/** The run's rule: finite, within range, and not the null island. */
export function hasUsableCoordinates(c: Point): boolean {
  const { lat, lon } = c;
  if (typeof lat !== "number" || typeof lon !== "number" || !Number.isFinite(lat) || !Number.isFinite(lon)) return false;
  if (lat < -90 || lat > 90 || lon < -180 || lon > 180) return false;
  return !(Math.abs(lat) <= 0.000001 && Math.abs(lon) <= 0.000001);
}

const pad = (n: number, width: number) => String(Math.abs(n)).padStart(width, "0");

/** The name of the one-degree tile a point lies in ("N48E011"), as the back end names it. */
export function tileNameForPoint(lat: number, lon: number): string {
  const tlat = Math.min(89, Math.max(-90, Math.floor(lat)));
  const tlon = Math.min(179, Math.max(-180, Math.floor(lon)));
  return `${tlat < 0 ? "S" : "N"}${pad(tlat, 2)}${tlon < 0 ? "W" : "E"}${pad(tlon, 3)}`;
}

export function cachesInScope(
  scope: ElevationScope,
  allCaches: CacheRecord[],
  filteredCaches: CacheRecord[],
  selectedGcCodes: string[],
): CacheRecord[] {
  if (scope === "all") return allCaches;
  if (scope === "filtered") return filteredCaches;
  const wanted = new Set(selectedGcCodes.map((c) => c.toUpperCase()));
  return allCaches.filter((c) => wanted.has(c.gcCode.toUpperCase()));
}

export interface ScopeCounts {
  invalid: number;
  valid: number;
  missing: number;
  existing: number;
  toQuery: number;
  neededTiles: string[];
}

export function scopeCounts(caches: CacheRecord[], overwrite: boolean): ScopeCounts {
  let invalid = 0;
  let missing = 0;
  let existing = 0;
  const tiles = new Set<string>();
  for (const c of caches) {
    if (!hasUsableCoordinates(c)) {
      invalid += 1;
      continue;
    }
    const hasElevation = c.elevation !== null && c.elevation !== undefined;
    if (hasElevation) existing += 1;
    else missing += 1;
    if (overwrite || !hasElevation) tiles.add(tileNameForPoint(c.lat, c.lon));
  }
  const valid = missing + existing;
  return { invalid, valid, missing, existing, toQuery: overwrite ? valid : missing, neededTiles: [...tiles] };
}

/** "0 MB", "< 0,1 MB" or the megabytes with one decimal place. */
export function formatTileCacheSize(bytes: number): string {
  if (!(bytes > 0)) return "0 MB";
  const mb = bytes / 1048576;
  if (mb < 0.1) return "< 0,1 MB";
  return `${mb.toFixed(1)} MB`;
}

export function regionLabel(id: string, t: UiTextTable): string {
  switch (id) {
    case "de":
      return t.demRegionDe;
    case "dach":
      return t.demRegionDach;
    case "benelux":
      return t.demRegionBenelux;
    case "alps":
      return t.demRegionAlps;
    default:
      return id.toUpperCase();
  }
}

/** The line after a region download; tiles no source has are counted apart from failures. */
export function regionMessage(r: DemRegionResult, t: UiTextTable): string {
  const notAvailable = Math.max(0, r.totalTiles - r.alreadyCached - r.downloaded - r.failed);
  return t.demRegionDone(regionLabel(r.regionId, t), r.downloaded, r.alreadyCached, r.failed, notAvailable, r.cancelled);
}

export function progressPercent(p: ElevationProgress): number {
  if (!(p.total > 0)) return 0;
  return Math.min(100, Math.round((p.processed / p.total) * 100));
}

export function progressLabel(p: ElevationProgress | null, cancelling: boolean, t: UiTextTable): string {
  if (cancelling) return t.elevationCancelling;
  if (!p) return t.elevationRunning;
  if (p.stage === "downloading") return p.tileName ? t.demProgressDownloadingTile(p.tileName) : t.demProgressDownloading;
  return t.demProgressCalculating;
}
