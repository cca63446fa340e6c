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
