export interface RecentLog {
  logType: string;
  logDate: string;
  finder: string;
}

/** One cache as the cache list and the cache detail answer it. */
export interface CacheRecord {
  id: number; // row id
  gcCode: string;
  name: string;
  cacheType: string;
  container: string;
  difficulty: number | null;
  terrain: number | null;
  favoritePoints: number | null;
  lat: number;
  lon: number;
  elevation: number | null;
  hasCorrectedCoords: boolean;
  origLat: number | null;
  origLon: number | null;
  placedBy: string | null;
  owner: string | null;
  placedDate: string | null;
  country: string | null;
  state: string | null;
  foundDate: string | null;
  foundLogId: number | null;
  available: boolean;
  archived: boolean;
  found: boolean;
  shortDescription: string | null;
  longDescription: string | null;
  encodedHints: string | null;
  url: string | null;
  importedAt: string;
  waypointCount: number;
  logCount: number;
  attributeCount: number;
  userData1: string | null;
  userData2: string | null;
  userData3: string | null;
  userData4: string | null;
  userFlag: boolean;
  personalNote: string | null;
  lastFoundDate: string | null;
  lastLogDate: string | null;
  consecutiveDnfCount: number;
  hasNeedsMaintenance: boolean;
  attributes: Array<{ attributeId: number; inc: boolean }>;
  recentLogs: RecentLog[];
}

/** One attribute of a cache as `get_cache_attributes` answers it and `create_cache` and `update_cache` read it. */
export interface CacheAttributeRow {
  attributeId: number;
  inc: boolean;
  name: string;
}

/** One log of a cache as `get_cache_logs` answers it. */
export interface CacheLog {
  logId: string;
  logType: string;
  finder: string;
  logDate: string;
  text: string;
  encoded: boolean;
  logLat: number | null;
  logLon: number | null;
}

/** The record `create_cache` and `update_cache` read: the editable fields of a cache and its attributes with names. */
export type UpdateGeocache = Pick<
  CacheRecord,
  | "gcCode" | "name" | "cacheType" | "container" | "difficulty" | "terrain" | "favoritePoints" | "lat" | "lon" | "elevation"
  | "hasCorrectedCoords" | "owner" | "placedDate" | "country" | "state" | "available" | "archived" | "found" | "userFlag"
  | "foundDate" | "shortDescription" | "longDescription" | "encodedHints" | "url" | "userData1" | "userData2" | "userData3"
  | "userData4" | "personalNote"
> & { attributes: CacheAttributeRow[] };
