// What the interface does when a site import reports its end: the final
// status event of a Project-GC list, the found Labs or the pocket queries.
import type { UiTextTable } from "../../i18n/uiTexts";
import type { BrowserNoticeKind, LabsImportStatus, PgcImportStatus, PqImportStatus } from "../../domain/browserRecords";
import type { ImportReport } from "../../domain/transferProgress";

export type SiteImport = "pgc" | "labs" | "pq";

export interface SiteImportStatuses {
  pgc: PgcImportStatus;
  labs: LabsImportStatus;
  pq: PqImportStatus;
}

export interface SiteImportOutcome {
  pill?: string;
  successToast?: string;
  notice?: { kind: BrowserNoticeKind; text: string };
  /** Reload the collection's status and cache list. */
  reload?: boolean;
  report?: ImportReport;
}

const failed = (error: string | null | undefined, fallback: string): SiteImportOutcome => ({
  notice: { kind: "error", text: error || fallback },
});
const cancelled = (text: string): SiteImportOutcome => ({ notice: { kind: "info", text } });

/** The outcome of a status that no longer says active; an unknown stage does nothing. */
export function siteImportOutcome<K extends SiteImport>(kind: K, status: SiteImportStatuses[K], t: UiTextTable): SiteImportOutcome {
  if (kind === "pgc") {
    const s = status as PgcImportStatus;
    if (s.stage === "done") return { pill: t.browserPgcDone(s.listName, s.totalCodes) };
    if (s.stage === "error") return failed(s.error, t.browserPgcFailed);
    if (s.stage === "cancelled") return cancelled(t.browserPgcCancelled(s.listName));
  } else if (kind === "labs") {
    const s = status as LabsImportStatus;
    if (s.stage === "done") {
      const text = t.browserLabsDone(s.importedCount, s.skippedCount, s.pagesVisited);
      return { pill: text, successToast: text, reload: true };
    }
    if (s.stage === "error") return failed(s.error, t.browserLabsFailed);
    if (s.stage === "cancelled") return cancelled(t.browserLabsCancelled);
  } else {
    const s = status as PqImportStatus;
    if (s.stage === "done") return { reload: true, report: s.summary ? { source: "pq", summary: s.summary } : undefined };
    if (s.stage === "error") return failed(s.error, t.browserPqFailed);
    if (s.stage === "cancelled") return cancelled(t.browserPqCancelled);
  }
  return {};
}
