// The texts and records of a download's hand-over to the imports, built from
// the announcement alone so that each rule can be checked on its own.
import type { UiTextTable } from "../../i18n/uiTexts";
import type { CsvDownloaded, GpxDownloaded, ImportCounts } from "../../domain/browserRecords";
import type { DbStatus } from "../../domain/dbStatus";
import type { TransferProgress } from "../../domain/transferProgress";
import type { Confirmation } from "./nativeConfirm";

const GC_CODE_IN_NAME = /GC[0-9A-Z]+/i;

/** How the confirmations and pills name the open collection: its name, else its path. */
export function collectionLabel(status: DbStatus): string {
  return status.activeName || status.activePath || "";
}

/** The last element of a path, with either separator. */
function lastPathElement(path: string | undefined): string {
  if (!path) return "";
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1] ?? "";
}

export function gpxConfirmation(e: GpxDownloaded, db: string, t: UiTextTable): Confirmation {
  return e.fromZip
    ? { title: t.browserZipConfirmTitle, text: t.browserZipConfirmMsg(e.fileName, e.gpxNames, db), okLabel: t.browserGpxConfirmOk }
    : { title: t.browserGpxConfirmTitle, text: t.browserGpxConfirmMsg(e.fileName, db), okLabel: t.browserGpxConfirmOk };
}

export function csvConfirmation(e: CsvDownloaded, db: string, t: UiTextTable): Confirmation {
  return { title: t.browserCsvConfirmTitle, text: t.browserCsvConfirmMsg(e.fileName, db), okLabel: t.browserCsvConfirmOk };
}

/** The transfer progress a confirmed GPX hand-over opens with. */
export function gpxFirstProgress(e: GpxDownloaded): TransferProgress {
  const several = e.paths.length > 1;
  return {
    kind: "import",
    stage: "parsing",
    current: 0,
    total: 0,
    label: e.fileName || lastPathElement(e.paths[0]) || "GPX",
    fileIndex: several ? 1 : null,
    fileTotal: several ? e.paths.length : null,
  };
}

export function csvFirstProgress(e: CsvDownloaded): TransferProgress {
  return { kind: "import", stage: "reading", current: 0, total: 0, label: e.fileName || lastPathElement(e.path), fileIndex: null, fileTotal: null };
}

/** The arguments of `import_gpx_files`: the page's favourite points go only with a plain GPX file. */
export function gpxImportArgs(e: GpxDownloaded) {
  return {
    paths: e.paths,
    fromBrowser: !e.fromZip,
    pageFavoritePoints: e.fromZip ? null : e.pageFavoritePoints,
    pageFavoriteGcCode: e.fromZip ? null : e.pageFavoriteGcCode,
  };
}

/** The quick-add pill after a quick add's download was imported. */
export function quickAddSuccessText(e: GpxDownloaded, summary: ImportCounts | null, db: string, t: UiTextTable): string {
  const imported = summary?.imported ?? 0;
  const updated = summary?.updated ?? 0;
  if (e.fromZip || imported + updated > 1) return t.browserQuickAddListSuccess(imported, updated, db);
  const code = e.pageFavoriteGcCode || (e.fileName.match(GC_CODE_IN_NAME)?.[0].toUpperCase() ?? "");
  return imported > 0 ? t.browserQuickAddSuccessNew(code, db) : t.browserQuickAddSuccessUpdated(code, db);
}
