// What each site import's banner says in each stage of its status event.
import type { LabsImportStatus, PgcImportStatus, PqImportStatus } from "../../domain/browserRecords";
import type { UiTextTable } from "../../i18n/uiTexts";

export type ImportKind = "pq" | "labs" | "pgc";

export interface ImportBanner {
  kind: ImportKind;
  text: string;
  /** The run waits for the user to sign in: a warning, not a spinner. */
  waitingLogin: boolean;
}

const WAITING_LOGIN = "waiting_login";

function pqText(t: UiTextTable, s: PqImportStatus): string {
  switch (s.stage) {
    case WAITING_LOGIN: return t.browserPqWaitingLogin;
    case "opening_tab": return t.browserPqOpeningTab;
    case "downloading": return t.browserPqDownloading(s.currentPqIndex, s.totalPqs, s.currentPqName);
    case "importing": return t.browserPqImporting(s.currentPqIndex, s.totalPqs);
    default: return t.browserPqOpening;
  }
}

function labsText(t: UiTextTable, s: LabsImportStatus): string {
  switch (s.stage) {
    case WAITING_LOGIN: return t.browserLabsWaitingLogin;
    case "loading_labs": return t.browserLabsLoadingPage;
    case "configuring_page_size": return t.browserLabsConfiguringPageSize;
    case "scraping": return t.browserLabsScraping(s.pagesVisited, s.scrapedCount);
    case "saving": return t.browserLabsSaving(s.scrapedCount);
    default: return t.browserLabsOpening;
  }
}

function pgcText(t: UiTextTable, s: PgcImportStatus): string {
  switch (s.stage) {
    case WAITING_LOGIN: return t.browserPgcWaitingLogin(s.listName);
    case "creating": return t.browserPgcCreating(s.listName, s.currentBatch, s.totalBatches, s.totalCodes);
    case "adding": return t.browserPgcAdding(s.listName, s.currentBatch, s.totalBatches, s.importedCodes, s.totalCodes);
    default: return t.browserPgcOpening(s.listName);
  }
}

export interface ImportStatuses {
  pq: PqImportStatus | null;
  labs: LabsImportStatus | null;
  pgc: PgcImportStatus | null;
}

const isActive = <S extends { active: boolean }>(s: S | null): s is S => !!s?.active;

/** The banners of the running imports, pocket queries first, then labs, then Project-GC. */
export function importBanners(t: UiTextTable, s: ImportStatuses): ImportBanner[] {
  const banners: ImportBanner[] = [];
  const add = (kind: ImportKind, stage: string, text: string) => banners.push({ kind, text, waitingLogin: stage === WAITING_LOGIN });
  if (isActive(s.pq)) add("pq", s.pq.stage, pqText(t, s.pq));
  if (isActive(s.labs)) add("labs", s.labs.stage, labsText(t, s.labs));
  if (isActive(s.pgc)) add("pgc", s.pgc.stage, pgcText(t, s.pgc));
  return banners;
}

/** Any of the three imports runs. */
export function anyImportActive(s: ImportStatuses): boolean {
  return isActive(s.pq) || isActive(s.labs) || isActive(s.pgc);
}
