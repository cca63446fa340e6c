// The elevation commands' answers and the progress event of a run.
export interface ElevationProgress {
  stage: "calculating" | "downloading" | string;
  tileName: string | null;
  processed: number;
  total: number;
  updated: number;
  failed: number;
}

/** What `fetch_elevations` reads: the caches, whether known heights are asked again, and whether missing tiles are fetched. */
export interface ElevationFetchRequest {
  gcCodes: string[];
  overwrite: boolean;
  autoDownloadTiles: boolean;
}

export interface ElevationFetchResult {
  totalRequested: number;
  queried: number;
  updated: number;
  skippedExisting: number;
  skippedInvalid: number;
  missingTiles: number;
  downloadedTiles: number;
  failed: number;
  cancelled: boolean;
}

export interface DemRegionStatus {
  id: string;
  tileCount: number;
  cachedCount: number;
  estMb: number;
}

export interface DemStatus {
  tilesDir: string;
  cachedTileCount: number;
  cachedSizeBytes: number;
  neededTilesTotal: number;
  neededTilesCached: number;
  neededTilesMissing: number;
  regions: DemRegionStatus[];
}

export interface DemRegionResult {
  regionId: string;
  totalTiles: number;
  alreadyCached: number;
  downloaded: number;
  failed: number;
  cancelled: boolean;
}
