import type { CacheRecord } from "../domain/cacheRecord";
import type { DatabaseEntry, DbStatus } from "../domain/dbStatus";
import { DEFAULT_SETTINGS } from "../settings/normalizeSettings";
import { host, resetHost } from "./fakeHost";

export const DIR = "/home/ann/.local/share/com.sorvane.app/databases";

export function entry(name: string, extra: Partial<DatabaseEntry> = {}): DatabaseEntry {
  return { name, path: `${DIR}/${name}.db`, exists: true, isManaged: true, sizeBytes: 4096, ...extra };
}

export function status(activeName: string | null, recent: DatabaseEntry[] = [], counts: Partial<DbStatus> = {}): DbStatus {
  return {
    databasesDir: DIR,
    activePath: activeName === null ? null : `${DIR}/${activeName}.db`,
    activeName,
    cacheCount: 0,
    waypointCount: 0,
    logCount: 0,
    recentDatabases: recent,
    ...counts,
  };
}

export function cache(gcCode: string, extra: Partial<CacheRecord> = {}): CacheRecord {
  return { gcCode, name: `Cache ${gcCode}`, cacheType: "Traditional Cache", found: false, userFlag: false, waypointCount: 0, personalNote: null, attributes: [], ...extra } as CacheRecord;
}

/** The back end of a quiet start; tests lay their own answers over it. */
export function startBackend(handlers: Record<string, (args?: Record<string, unknown>) => unknown> = {}) {
  resetHost({
    get_app_settings: () => ({ ...DEFAULT_SETTINGS, checkForUpdates: false }),
    get_saved_filters: () => [],
    get_db_status: () => status(null),
    get_caches: () => [],
    is_detached_map_open: () => false,
    get_search_index_state: () => ({ building: false }),
    log_frontend_error: () => null,
    get_error_log_info: () => ({ path: "/x/error.log", exists: false, sizeBytes: 0 }),
    save_app_settings: (a) => a?.settings,
    ...handlers,
  });
  return host;
}

// Asked by the views themselves (the cache table's column preferences) or by error toasts, not by the shell.
const NOT_THE_SHELLS = new Set(["log_frontend_error", "get_table_columns"]);

/** The shell's commands and subscriptions so far. */
export const commandOrder = () => host.calls.filter((c) => !NOT_THE_SHELLS.has(c));
