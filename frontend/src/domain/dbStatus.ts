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

/**
 * Database paths are compared exactly, as the back end keeps them apart: file
 * names are case-sensitive, so "Harz.db" and "harz.db" are two collections.
 */
export function samePath(a: string | null | undefined, b: string | null | undefined): boolean {
  return a != null && b != null && a === b;
}

/** True when the status lists a present file at that path. */
export function listsPresentFile(status: DbStatus, path: string): boolean {
  return status.recentDatabases.some((e) => e.exists && samePath(e.path, path));
}

/** Known collections other than the open one that are present; paths compare exactly, as file names are case-sensitive here. */
export function otherDatabases(status: DbStatus): DatabaseEntry[] {
  return status.recentDatabases.filter((e) => e.exists && !samePath(e.path, status.activePath));
}
