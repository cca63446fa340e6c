// What the back end's browser tells the interface: its tabs, a download's
// progress and the three site imports' status events.

/** One tab as `gc-browser-tabs-changed` lists it. */
export interface TabSummary {
  id: number;
  url: string;
  title: string;
  loading: boolean;
  hasGpxDownload: boolean;
  quickAddKind: "list" | "cache" | null;
  gcCode: string | null;
}

/** The tab with `activeTabId`, else the first tab, else none. */
export function activeTabOf(tabs: readonly TabSummary[], activeTabId: number | null): TabSummary | null {
  return tabs.find((tab) => tab.id === activeTabId) ?? tabs[0] ?? null;
}

export interface BrowserTabsChanged {
  tabs: TabSummary[];
  activeTabId: number | null;
}

/** A download's progress; the panel shows "importing" while the workspace imports. */
export interface BrowserProgress {
  stage: "downloading" | "extracting" | "importing";
  fileName: string;
}

export type BrowserNoticeKind = "info" | "warning" | "error";

export interface BrowserNotice {
  id: number;
  kind: BrowserNoticeKind;
  text: string;
}

/** `gc-browser-pgc-status`. */
export interface PgcImportStatus {
  active: boolean;
  stage: string;
  listName: string;
  currentBatch: number;
  totalBatches: number;
  importedCodes: number;
  totalCodes: number;
  error: string | null;
}

/** `gc-browser-labs-status`. */
export interface LabsImportStatus {
  active: boolean;
  stage: string;
  pagesVisited: number;
  scrapedCount: number;
  importedCount: number;
  skippedCount: number;
  error: string | null;
}

/** `gc-browser-pq-status`; `summary` is the run's import summary once it is done. */
export interface PqImportStatus {
  active: boolean;
  stage: string;
  currentPqIndex: number;
  totalPqs: number;
  currentPqName: string;
  error: string | null;
  summary: unknown;
}

/** `gc-browser-progress`; any stage but "downloading" and "extracting" means the download is over. */
export interface BrowserProgressEvent {
  stage: string;
  fileName: string;
}

/** `gc-browser-gpx-downloaded`: a GPX file, or the GPX files of an unpacked ZIP, ready for the import. */
export interface GpxDownloaded {
  paths: string[];
  gpxNames: string[];
  fileName: string;
  fromZip: boolean;
  cleanupPath: string;
  url: string;
  /** True for the download a quick add caused: it is imported without asking. */
  autoImport: boolean;
  pageFavoritePoints: number | null;
  pageFavoriteGcCode: string | null;
}

/** `gc-browser-csv-downloaded`: a Project-GC list ready for the CSV import. */
export interface CsvDownloaded {
  path: string;
  fileName: string;
  cleanupPath: string;
  url: string;
}

/** `gc-browser-download-blocked`. */
export interface DownloadBlocked {
  fileName: string;
  url: string;
}

/** `gc-browser-zip-no-gpx`: an archive without GPX files, or with `error` one that could not be unpacked. */
export interface ZipNoGpx {
  fileName: string;
  error?: string | null;
}

/** `gc-browser-download-failed`. */
export interface DownloadFailed {
  fileName: string;
  error: string;
}

/** The counts of an import's summary that the browser's own messages read. */
export interface ImportCounts {
  imported?: number;
  updated?: number;
}
