/** One known collection database as the back end lists it. */
export interface DatabaseEntry {
  name: string;
  path: string;
  exists: boolean;
  isManaged: boolean;
  sizeBytes: number;
}

/** The state of the open collection database; every database command answers it. */
export interface DbStatus {
  databasesDir: string;
  activePath: string | null;
  activeName: string | null;
  cacheCount: number;
  waypointCount: number;
  logCount: number;
  recentDatabases: DatabaseEntry[];
}

export const EMPTY_DB_STATUS: DbStatus = {
  databasesDir: "",
  activePath: null,
  activeName: null,
  cacheCount: 0,
  waypointCount: 0,
  logCount: 0,
  recentDatabases: [],
};

/** Database paths are compared ignoring letter case, as the back end lists them. */
export function samePath(a: string | null | undefined, b: string | null | undefined): boolean {
  return a != null && b != null && a.toLowerCase() === b.toLowerCase();
}
