// Every command of the back end with its arguments and its answer. `invoke`
// takes only these names, checks a call's arguments against them and answers
// the declared type, so no call site types an answer by hand. The names, the
// argument keys and their types are compared with the table the back end
// prints (commandTable.json) by a test, so a renamed or missing key fails there.
import type { AppSettings } from "../domain/appSettings";
import type { ImportCounts } from "../domain/browserRecords";
import type { BulkUpdateCachesRequest, GcCodeImportResult, TransferCachesRequest, TransferResult } from "../domain/cacheActionTypes";
import type { CacheAttributeRow, CacheLog, CacheRecord, UpdateGeocache } from "../domain/cacheRecord";
import type { DbStatus } from "../domain/dbStatus";
import type { DemRegionResult, DemStatus, ElevationFetchRequest, ElevationFetchResult } from "../domain/elevationRecords";
import type { ErrorLogInfo } from "../domain/errorLogInfo";
import type { MacroCapabilities, MacroEntry, MacroRunResult } from "../domain/macroRecords";
import type { OwnLogStats } from "../domain/ownLogStats";
import type { SavedFilter } from "../domain/savedFilter";
import type { SearchIndexState } from "../domain/searchIndexState";
import type { ExportResult } from "../domain/transferProgress";
import type { UpdateCheckResult } from "../domain/updateCheck";
import { invoke } from "./adapter";
import type { SaveWaypointRequest, StoredWaypoint } from "../domain/waypoints";

/** An argument's type as the back end's table names it. */
export type ArgType = "string" | "boolean" | "integer" | "number" | "string[]" | "object" | "object[]";

/** One argument: its type in the table, whether the call must give it, and (for the compiler only) its value. */
export interface Arg<Value, Required extends boolean> {
  readonly type: ArgType;
  readonly required: Required;
  readonly value?: Value;
}

/** A command's answer, for the compiler only. */
export interface Answer<Value> {
  readonly answer?: Value;
}

const arg = <Value>(type: ArgType): Arg<Value, true> => ({ type, required: true });
const string = arg<string>("string");
const boolean = arg<boolean>("boolean");
const integer = arg<number>("integer");
const number = arg<number>("number");
const strings = arg<string[]>("string[]");
const object = <Value>() => arg<Value>("object");
const objects = <Value>() => arg<Value[]>("object[]");
/** An argument the call may leave out or send as null. */
const optional = <Value>(a: Arg<Value, true>): Arg<Value | null, false> => ({ type: a.type, required: false });

const answers = <Value>(): Answer<Value> => ({});
/** Answers null. */
const nothing = answers<null>();
/** An answer no view reads; its shape is not typed here until one does. */
const unread = answers<unknown>();

const cacheExport = { args: { path: string, gcCodes: strings }, answer: answers<ExportResult>() };
/** What an import answers: the summary dialog reads each source's own summary. */
const importSummary = answers<unknown>();

export const COMMANDS = {
  backup_database: { args: { sourcePath: string, targetPath: string }, answer: unread },
  bulk_update_caches: { args: { request: object<BulkUpdateCachesRequest>() }, answer: answers<number>() },
  cancel_elevation_fetch: { args: {}, answer: nothing },
  check_for_updates: { args: {}, answer: answers<UpdateCheckResult>() },
  cleanup_browser_download: { args: { path: string }, answer: nothing },
  clear_all_user_flags: { args: {}, answer: answers<number>() },
  clear_dem_tiles: { args: {}, answer: answers<number>() },
  clear_error_log: { args: {}, answer: nothing },
  close_detached_map_window: { args: {}, answer: nothing },
  create_cache: { args: { data: object<UpdateGeocache>() }, answer: answers<CacheRecord>() },
  create_database: { args: { name: string }, answer: answers<DbStatus>() },
  delete_cache: { args: { gcCode: string }, answer: answers<number>() },
  delete_caches: { args: { gcCodes: strings }, answer: answers<number>() },
  delete_database: { args: { path: string }, answer: answers<DbStatus>() },
  delete_filter_preset: { args: { id: string }, answer: answers<SavedFilter[]>() },
  delete_macro: { args: { name: string }, answer: nothing },
  delete_waypoint: { args: { code: string, parentGcCode: optional(string) }, answer: unread },
  download_and_install_update: { args: {}, answer: unread },
  download_dem_region: { args: { regionId: string }, answer: answers<DemRegionResult>() },
  export_csv_file: { args: { path: string, content: string }, answer: unread },
  export_garmin_poi_csv_file: cacheExport,
  export_geojson_file: cacheExport,
  export_ggz_file: cacheExport,
  export_gpx_file: {
    args: { ...cacheExport.args, includeWaypoints: optional(boolean), separateWaypointsFile: optional(boolean), asZip: optional(boolean) },
    answer: cacheExport.answer,
  },
  export_html_tour_file: { args: { ...cacheExport.args, title: string, lang: string }, answer: cacheExport.answer },
  export_kml_file: { args: { ...cacheExport.args, docName: string, lang: string }, answer: cacheExport.answer },
  export_macro_file: { args: { path: string, code: string }, answer: unread },
  export_stats_html_file: { args: { path: string, content: string }, answer: unread },
  fetch_elevations: { args: { request: object<ElevationFetchRequest>() }, answer: answers<ElevationFetchResult>() },
  focus_main_window: { args: {}, answer: nothing },
  gc_browser_cancel_labs_import: { args: {}, answer: unread },
  gc_browser_cancel_pgc_vgps_import: { args: {}, answer: unread },
  gc_browser_cancel_pq_import: { args: {}, answer: unread },
  gc_browser_close_tab: { args: { tabId: integer }, answer: nothing },
  gc_browser_go_back: { args: {}, answer: nothing },
  gc_browser_go_forward: { args: {}, answer: nothing },
  gc_browser_new_tab: { args: { url: optional(string) }, answer: nothing },
  gc_browser_open_preset: { args: { site: string }, answer: nothing },
  gc_browser_open_url: { args: { url: string }, answer: nothing },
  gc_browser_quick_add_cache: { args: {}, answer: nothing },
  gc_browser_quick_add_list: { args: {}, answer: nothing },
  gc_browser_reload: { args: {}, answer: nothing },
  gc_browser_select_tab: { args: { tabId: integer }, answer: nothing },
  gc_browser_start_labs_import: { args: {}, answer: unread },
  gc_browser_start_pgc_vgps_import: { args: { listName: string, gcCodes: strings }, answer: unread },
  gc_browser_start_pq_import: { args: { settings: object<Record<string, unknown>>() }, answer: unread },
  gc_browser_sync: { args: { visible: boolean, topOffset: number }, answer: nothing },
  get_app_settings: { args: {}, answer: answers<AppSettings>() },
  get_cache_attributes: { args: { gcCode: string }, answer: answers<CacheAttributeRow[]>() },
  get_cache_detail: { args: { gcCode: string }, answer: answers<CacheRecord>() },
  get_cache_logs: { args: { gcCode: string }, answer: answers<CacheLog[]>() },
  get_caches: { args: {}, answer: answers<CacheRecord[]>() },
  get_db_status: { args: {}, answer: answers<DbStatus>() },
  get_dem_status: { args: { neededTiles: strings }, answer: answers<DemStatus>() },
  get_error_log_info: { args: {}, answer: answers<ErrorLogInfo>() },
  get_example_macro_code: { args: {}, answer: answers<string>() },
  get_gui_example_macro_code: { args: {}, answer: answers<string>() },
  get_own_log_stats: { args: { cacherName: optional(string), gcCodes: optional(strings) }, answer: answers<OwnLogStats>() },
  get_pq_housekeeping_settings: { args: {}, answer: unread },
  get_saved_filters: { args: {}, answer: answers<SavedFilter[]>() },
  get_search_index_state: { args: {}, answer: answers<SearchIndexState>() },
  get_table_columns: { args: {}, answer: answers<string | null>() },
  get_waypoints: { args: { parentGcCode: string }, answer: answers<StoredWaypoint[]>() },
  import_field_notes: { args: { paths: strings }, answer: importSummary },
  import_gc_codes: { args: { gcCodes: strings, userData1: optional(string) }, answer: answers<GcCodeImportResult>() },
  import_gpx_files: {
    args: { paths: strings, fromBrowser: optional(boolean), pageFavoritePoints: optional(integer), pageFavoriteGcCode: optional(string) },
    answer: answers<ImportCounts>(),
  },
  import_gsak_database: { args: { path: string }, answer: importSummary },
  import_macro_files: { args: { paths: strings }, answer: answers<MacroEntry[]>() },
  import_project_gc_csv: { args: { path: string }, answer: importSummary },
  inspect_macro_capabilities: { args: { code: string }, answer: answers<MacroCapabilities>() },
  is_detached_map_open: { args: {}, answer: answers<boolean>() },
  list_macros: { args: {}, answer: answers<MacroEntry[]>() },
  log_frontend_error: { args: { source: string, message: string, details: optional(string) }, answer: nothing },
  match_description_rules: { args: { groups: objects<unknown>() }, answer: answers<string[]>() },
  match_log_filter: { args: { groups: objects<unknown>() }, answer: answers<string[]>() },
  open_database: { args: { path: string }, answer: answers<DbStatus>() },
  open_detached_map_window: { args: { title: optional(string) }, answer: unread },
  open_error_log: { args: {}, answer: nothing },
  remove_recent_database: { args: { path: string }, answer: answers<DbStatus>() },
  rename_database: { args: { path: string, newName: string }, answer: answers<DbStatus>() },
  run_macro: {
    args: { code: string, dryRun: boolean, filteredGcCodes: strings, selectedGcCodes: strings, allowBrowserControl: optional(boolean) },
    answer: answers<MacroRunResult>(),
  },
  save_app_settings: { args: { settings: object<AppSettings>() }, answer: answers<AppSettings>() },
  save_filter_preset: { args: { preset: object<SavedFilter>() }, answer: answers<SavedFilter[]>() },
  save_macro: { args: { name: string, code: string }, answer: answers<MacroEntry>() },
  save_pq_housekeeping_settings: { args: { settings: object<Record<string, unknown>>() }, answer: unread },
  save_table_columns: { args: { configJson: string }, answer: nothing },
  save_waypoint: { args: { data: object<SaveWaypointRequest>() }, answer: answers<StoredWaypoint>() },
  set_cache_personal_note: { args: { gcCode: string, personalNote: optional(string) }, answer: answers<string | null>() },
  set_cache_user_flag: { args: { gcCode: string, userFlag: boolean }, answer: unread },
  set_detached_map_title: { args: { title: string }, answer: nothing },
  submit_macro_ui_response: { args: { requestId: string, response: object<unknown>() }, answer: nothing },
  transfer_caches_to_database: { args: { request: object<TransferCachesRequest>() }, answer: answers<TransferResult>() },
  update_cache: { args: { data: object<UpdateGeocache>() }, answer: answers<CacheRecord>() },
} satisfies Record<string, { args: Record<string, Arg<unknown, boolean>>; answer: Answer<unknown> }>;

export type CommandName = keyof typeof COMMANDS;

type ArgSpecs<N extends CommandName> = (typeof COMMANDS)[N]["args"];
type ValueOf<A> = A extends Arg<infer Value, boolean> ? Value : never;
type RequiredKeys<S> = { [K in keyof S]: S[K] extends Arg<unknown, true> ? K : never }[keyof S];
type OptionalKeys<S> = Exclude<keyof S, RequiredKeys<S>>;

/** The arguments of command `N`: the required ones must be given, the optional ones may be left out or null. */
export type CommandArgs<N extends CommandName> = N extends CommandName
  ? { [K in RequiredKeys<ArgSpecs<N>>]: ValueOf<ArgSpecs<N>[K]> } & { [K in OptionalKeys<ArgSpecs<N>>]?: ValueOf<ArgSpecs<N>[K]> }
  : never;

/** What command `N` answers. */
export type CommandAnswer<N extends CommandName> = N extends CommandName
  ? (typeof COMMANDS)[N]["answer"] extends Answer<infer Value>
    ? Value
    : never
  : never;

/** The rest parameters of a call: the arguments may be left out when none is required. */
export type CommandArgsParam<N extends CommandName> = N extends CommandName
  ? [RequiredKeys<ArgSpecs<N>>] extends [never]
    ? [args?: CommandArgs<N>]
    : [args: CommandArgs<N>]
  : never;

/** One call made ahead and run later, for code that picks among several commands. */
export type CommandCall<N extends CommandName = CommandName> = N extends CommandName ? { readonly name: N; readonly args: CommandArgs<N> } : never;

export function commandCall<N extends CommandName>(name: N, ...args: CommandArgsParam<N>): CommandCall<N> {
  return { name, args: args[0] ?? {} } as CommandCall<N>;
}

/** Runs a call made with `commandCall`. */
export function invokeCall<C extends CommandCall>(call: C): Promise<CommandAnswer<C["name"]>> {
  return (invoke as (name: CommandName, args: object) => Promise<CommandAnswer<C["name"]>>)(call.name, call.args);
}

/** The commands that write the given caches to a file the user chose. */
export type CacheExportCommand = "export_garmin_poi_csv_file" | "export_geojson_file" | "export_ggz_file" | "export_gpx_file" | "export_html_tour_file" | "export_kml_file";

/** A cache export's call, made once its file and its caches are known. */
export type CacheExportRequest = (path: string, gcCodes: string[]) => CommandCall<CacheExportCommand>;

/** The call of cache export `command` with its own arguments besides the file and the caches. */
export function cacheExportCall<C extends CacheExportCommand>(command: C, extras: Omit<CommandArgs<C>, "path" | "gcCodes">): CacheExportRequest {
  return (path, gcCodes) => ({ name: command, args: { path, gcCodes, ...extras } }) as CommandCall<C>;
}
