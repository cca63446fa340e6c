import type { CacheRecord } from "../../domain/cacheRecord";
import type { EditTarget } from "../cacheActions/useCacheDialogs";
import type { RenameTarget } from "../../dbmanager/useDatabaseActions";

/** The dialog the main window shows, with what it was opened for; at most one at a time. */
export type AppDialog =
  | { kind: "settings" }
  | { kind: "filter" }
  | { kind: "help" }
  | { kind: "about" }
  | { kind: "elevation" }
  | { kind: "gcCodes" }
  | { kind: "gpxExport" }
  | { kind: "pqHousekeeping" }
  | { kind: "createDb" }
  | { kind: "renameDb"; target: RenameTarget }
  | { kind: "health" }
  | { kind: "calculator" }
  /** The filtered list in the table's order, taken when the planner opened. */
  | { kind: "tour"; filtered: CacheRecord[] }
  | { kind: "editCache"; target: EditTarget }
  | { kind: "createCache" }
  | { kind: "bulkEdit" }
  /** The row menus hand their codes; the toolbar and the selection bar none. */
  | { kind: "transfer"; overrideCodes: string[] | null };

export type AppDialogKind = AppDialog["kind"];

/** The top bar's drop-down menus; at most one is open. */
export type AppMenu = "db" | "export" | "import";
