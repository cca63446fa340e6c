import { useEffect } from "react";
import { AlertTriangle } from "lucide-react";
import type { UiTextTable } from "../i18n/uiTexts";
import { Dialog } from "../ui/dialog/Dialog";
import { DialogTitleBar } from "../ui/dialog/DialogTitleBar";
import { useTexts } from "../ui/context/TextsContext";
import type { ImportReport } from "../domain/transferProgress";

type Summary = Record<string, unknown>;
const num = (s: Summary, key: string) => (typeof s[key] === "number" ? (s[key] as number) : 0);
const list = (s: Summary, key: string) => (Array.isArray(s[key]) ? (s[key] as unknown[]).map(String) : []);

interface Row {
  label: string;
  values: Array<{ text: string; kind?: "new" | "upd" }>;
  primary?: boolean;
}

function title(source: ImportReport["source"], t: UiTextTable) {
  switch (source) {
    case "gsak": return t.importSummaryGsakTitle;
    case "fieldNotes": return t.importSummaryFieldNotesTitle;
    case "projectGcCsv": return t.importSummaryPgcCsvTitle;
    case "pq": return t.importSummaryPqTitle;
    default: return t.importSummaryGpxTitle;
  }
}

const plus = (n: number) => ({ text: `+${n}`, kind: "new" as const });
const plain = (n: number) => ({ text: String(n) });

function rows(source: ImportReport["source"], s: Summary, t: UiTextTable): { head: string[]; rows: Row[] } {
  if (source === "fieldNotes")
    return {
      head: [t.importSummaryColCategory, t.importSummaryColCount],
      rows: [
        { label: t.importSummaryFnFoundUpdated, values: [plus(num(s, "foundUpdated"))], primary: true },
        { label: t.importSummaryFnAlreadyFound, values: [plain(num(s, "alreadyFound"))] },
        { label: t.importSummaryFnOtherLogs, values: [plain(num(s, "otherLogs"))] },
        { label: t.importSummaryFnNotesSaved, values: [plus(num(s, "notesSaved"))] },
        { label: t.importSummaryFnNotInDb, values: [plain(num(s, "notInDb"))] },
      ],
    };
  if (source === "projectGcCsv")
    return {
      head: [t.importSummaryColCategory, t.importSummaryColCount],
      rows: [
        { label: t.importSummaryPgcUpdated, values: [plain(num(s, "updated"))], primary: true },
        { label: t.importSummaryPgcMatched, values: [plain(num(s, "matchedInDb"))] },
        { label: t.importSummaryPgcFpUpdated, values: [plain(num(s, "fpUpdated"))] },
        { label: t.importSummaryPgcArchivedUpdated, values: [plain(num(s, "archivedUpdated"))] },
        { label: t.importSummaryPgcDisabledUpdated, values: [plain(num(s, "disabledUpdated"))] },
        { label: t.importSummaryPgcFoundUpdated, values: [plus(num(s, "foundUpdated"))] },
        { label: t.importSummaryPgcNotInDb, values: [plain(num(s, "notInDb"))] },
      ],
    };
  const pair = (label: string, added: string, updated: string, primary = false): Row => ({
    label,
    values: [plus(num(s, added)), { text: String(num(s, updated)), kind: "upd" }],
    primary,
  });
  return {
    head: [t.importSummaryColCategory, t.importSummaryColNew, t.importSummaryColUpdated],
    rows: [
      pair(t.statCaches, "imported", "updated", true),
      pair(t.statWaypoints, "waypointsImported", "waypointsUpdated"),
      pair(t.statLogs, "logsImported", "logsUpdated"),
    ],
  };
}

function housekeepingLines(hk: Summary, t: UiTextTable): string[] {
  const lines = [t.importSummaryHkPqs(num(hk, "pqsDownloaded"), num(hk, "pqsMatched"))];
  if (num(hk, "skippedOwnCount") > 0) lines.push(t.importSummaryHkSkippedOwn(num(hk, "skippedOwnCount")));
  lines.push(t.importSummaryHkMissing(num(hk, "missingCount")));
  const target = typeof hk.movedFoundTargetName === "string" ? hk.movedFoundTargetName : "";
  if (num(hk, "movedFoundCount") > 0 && target) lines.push(t.importSummaryHkMovedFound(num(hk, "movedFoundCount"), target));
  if (num(hk, "deletedFoundCount") > 0) lines.push(t.importSummaryHkDeletedFound(num(hk, "deletedFoundCount")));
  if (num(hk, "archivedCount") > 0) lines.push(t.importSummaryHkArchived(num(hk, "archivedCount")));
  const field = typeof hk.markUserField === "number" ? hk.markUserField : null;
  const value = typeof hk.markValue === "string" ? hk.markValue : "";
  if (num(hk, "markedCount") > 0 && field !== null && value !== "") lines.push(t.importSummaryHkMarked(num(hk, "markedCount"), field, value));
  return lines;
}

/** What an import did, for every import source. */
export function ImportSummaryDialog({ report, onClose }: { report: ImportReport; onClose: () => void }) {
  const t = useTexts();
  // Enter closes it like Escape: there is nothing to confirm.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Enter") {
        e.preventDefault();
        onClose();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);
  const s = (report.summary ?? {}) as Summary;
  const { source } = report;
  const table = rows(source, s, t);
  const meta = [t.importSummaryFiles(num(s, "filesProcessed"))];
  if (source === "fieldNotes") meta.push(t.importSummaryEntriesRead(num(s, "entriesRead")));
  if (source === "projectGcCsv") meta.push(t.importSummaryPgcRowsRead(num(s, "rowsRead")));
  const missing = source === "fieldNotes" ? list(s, "notFoundCodes") : [];
  const hk = source !== "fieldNotes" && source !== "projectGcCsv" && s.housekeeping && typeof s.housekeeping === "object" ? (s.housekeeping as Summary) : null;
  const warnings = list(s, "warnings");
  return (
    <Dialog className="modal-card import-summary-modal" titleId="import-summary-title" cardProps={{ "data-testid": "import-summary" }} onClose={onClose}>
        <DialogTitleBar titleId="import-summary-title" closeLabel={t.close}>
          {title(source, t)}
        </DialogTitleBar>
        <div className="modal-body import-summary-body">
          <div className="import-summary-meta">
            <span>{meta.join(" · ")}</span>
            <span>{t.importSummaryTotalInDb(num(s, "totalInDb"))}</span>
          </div>
          <div className="import-summary-table-wrap">
            <table className="import-summary-table">
              <thead>
                <tr>
                  {table.head.map((h, i) => (
                    <th key={h} className={i > 0 ? "num" : undefined}>
                      {h}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {table.rows.map((r) => (
                  <tr key={r.label} className={r.primary ? "summary-row-primary" : undefined}>
                    <td>{r.label}</td>
                    {r.values.map((v, i) => (
                      <td key={i} className={v.kind ? `num summary-${v.kind}` : "num"}>
                        {v.text}
                      </td>
                    ))}
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
          {missing.length > 0 && <div className="import-summary-missing mono">{t.importSummaryFnMissingCodes(missing, num(s, "notInDb"))}</div>}
          {hk && (
            <div className="import-summary-housekeeping">
              <div className="import-summary-hk-heading">{t.importSummaryHkHeading}</div>
              {housekeepingLines(hk, t).map((line) => (
                <div key={line}>{line}</div>
              ))}
            </div>
          )}
          {num(s, "skipped") > 0 && <div className="import-summary-skipped">{t.importSummarySkipped(num(s, "skipped"))}</div>}
          {warnings.length > 0 && (
            <div className="import-summary-warnings">
              <div className="warning-heading">
                <AlertTriangle size={13} aria-hidden />
                {t.importSummaryWarnings(warnings.length)}
              </div>
              <ul>
                {warnings.map((w, i) => (
                  <li key={i}>{w}</li>
                ))}
              </ul>
            </div>
          )}
        </div>
        <div className="modal-footer">
          <button type="button" className="btn btn-primary btn-sm" data-testid="import-summary-ok" onClick={onClose}>
            {t.ok}
          </button>
        </div>
    </Dialog>
  );
}
