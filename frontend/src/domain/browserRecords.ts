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
