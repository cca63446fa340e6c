// Records the cache actions exchange with the back end, and their small pure helpers.
import type { CacheRecord } from "./cacheRecord";

export interface BulkUpdateCachesRequest {
  gcCodes: string[];
  setUserData1: boolean;
  userData1: string | null;
  setUserData2: boolean;
  userData2: string | null;
  setUserData3: boolean;
  userData3: string | null;
  setUserData4: boolean;
  userData4: string | null;
  setFound: boolean;
  found: boolean;
  setFoundDate: boolean;
  foundDate: string | null;
  setStatus: boolean;
  available: boolean;
  archived: boolean;
  setUserFlag: boolean;
  userFlag: boolean;
}

export interface TransferCachesRequest {
  gcCodes: string[];
  targetDbPath: string | null;
  newTargetDbName: string | null;
  mode: "copy" | "move";
  conflictPolicy: "overwrite" | "newer" | "skip";
}

export interface TransferResult {
  targetName: string;
  targetPath: string;
  mode: string;
  copied: number;
  updated: number;
  skipped: number;
  deletedFromSource: number;
  waypointsTransferred: number;
  logsTransferred: number;
}

export interface GcCodeImportResult {
  totalUnique: number;
  inserted: number;
  alreadyExists: number;
  insertedCodes: string[];
  totalInDb: number;
}

/** A copy or move shows its progress in the import and export overlay. */
export type { TransferProgress } from "./transferProgress";

/** A bulk edit that only sets the user flag. */
export function bulkFlagRequest(gcCodes: string[], userFlag: boolean): BulkUpdateCachesRequest {
  return {
    gcCodes,
    setUserData1: false,
    userData1: null,
    setUserData2: false,
    userData2: null,
    setUserData3: false,
    userData3: null,
    setUserData4: false,
    userData4: null,
    setFound: false,
    found: false,
    setFoundDate: false,
    foundDate: null,
    setStatus: false,
    available: true,
    archived: false,
    setUserFlag: true,
    userFlag,
  };
}

/** "GC1 („Name“)" when the code is in the list, else the code alone. */
export function cacheLabel(gcCode: string, caches: CacheRecord[]): string {
  const row = caches.find((c) => c.gcCode === gcCode);
  return row ? `${gcCode} („${row.name}“)` : gcCode;
}

export function codesMissingFrom(codes: string[], list: CacheRecord[]): string[] {
  const present = new Set(list.map((c) => c.gcCode));
  return codes.filter((c) => !present.has(c));
}
