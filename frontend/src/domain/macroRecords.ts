// The shapes of the macro commands' answers as the editor reads them.

/** One stored macro. */
export interface MacroEntry {
  name: string;
  path: string;
  code: string;
  updatedAt: string;
}

/** What a committed run asks the workspace to do with its filter, search and selection. */
export interface MacroFilterAction {
  presetId?: string | null;
  customFilter?: unknown;
  searchText?: string | null;
  clearFilter?: boolean;
  filterGcCodes?: string[] | null;
  selectionCodes?: string[] | null;
}

export interface MacroRunResult {
  success: boolean;
  dryRun: boolean;
  output: string[];
  error: string | null;
  errorLine: number | null;
  cachesUpdated: number;
  cachesDeleted: number;
  durationMs: number;
  changedGcCodes: string[];
  deletedGcCodes: string[];
  filterAction?: MacroFilterAction | null;
}

export interface MacroCapabilities {
  usesPrivilegedBrowser: boolean;
  privilegedBrowserCalls: string[];
}
