import { useState } from "react";
import { ArrowRightLeft, FolderOpen } from "lucide-react";
import { DialogTitleBar } from "../../ui/dialog/DialogTitleBar";
import type { TransferCachesRequest } from "../../domain/cacheActionTypes";
import { otherDatabases, type DbStatus } from "../../domain/dbStatus";
import { errorText } from "../../host/errorText";
import { openDialog } from "../../host/adapter";
import { ScopeCards } from "./ScopeCards";
import { useDialogRun } from "../../ui/dialog/useDialogRun";
import { Dialog } from "../../ui/dialog/Dialog";
import { useLanguage, useTexts } from "../../ui/context/TextsContext";
import { initialTransferScope, transferScopeLists, type Scope, type ScopeLists } from "./scopes";
import {
  buildTransferRequest, canSubmitTransfer, initialTransferChoices, newDatabasePreview, targetOptions, type TransferChoices,
} from "./transferModel";

export interface TransferCachesDialogProps {
  dbStatus: DbStatus;
  /** The checked caches, the table's rows and the whole collection. */
  scopeLists: ScopeLists;
  /** Codes a row menu hands in; they stand in for the checked ones. */
  overrideGcCodes: readonly string[] | null;
  isFiltered: boolean;
  /** Answers null on success, else the text for the error line. */
  onTransfer: (request: TransferCachesRequest) => Promise<string | null>;
  onClose: () => void;
}

type Conflict = TransferChoices["conflictPolicy"];

/** Copies or moves a set of caches, with waypoints, attributes and logs, into another database file. */
export function TransferCachesDialog(p: TransferCachesDialogProps) {
  const { dbStatus } = p;
  const t = useTexts();
  const lang = useLanguage();
  const lists = transferScopeLists(p.overrideGcCodes, p.scopeLists);
  const [scope, setScope] = useState<Scope>(() => initialTransferScope(lists, p.isFiltered));
  const [c, setChoices] = useState<TransferChoices>(() => initialTransferChoices(dbStatus));
  const [error, setError] = useState<string | null>(null);
  const { busy, run } = useDialogRun();
  const close = () => {
    if (!busy) p.onClose();
  };

  const codes = lists[scope];
  const others = otherDatabases(dbStatus);
  const set = (patch: Partial<TransferChoices>) => setChoices((prev) => ({ ...prev, ...patch }));
  const conflicts: Array<[Conflict, string, string]> = [
    ["overwrite", t.transferConflictOverwrite, t.transferConflictOverwriteDesc],
    ["newer", t.transferConflictNewer, t.transferConflictNewerDesc],
    ["skip", t.transferConflictSkip, t.transferConflictSkipDesc],
  ];

  const browse = async () => {
    try {
      const chosen = await openDialog({ title: t.transferTargetBrowseTitle, multiple: false, filters: [{ name: t.sqliteFilterName, extensions: ["db", "sqlite", "sqlite3"] }] });
      const path = Array.isArray(chosen) ? chosen[0] : chosen;
      if (path) set({ targetKind: "existing", targetPath: path });
    } catch (e) {
      setError(errorText(e));
    }
  };

  const submit = async () => {
    if (!canSubmitTransfer(c, codes, busy)) return;
    setError(null);
    await run(async () => {
      const failure = await p.onTransfer(buildTransferRequest(c, codes));
      if (failure === null) p.onClose();
      else setError(failure);
    });
  };

  const modeCard = (mode: TransferChoices["mode"], title: string, desc: string) => {
    const active = c.mode === mode;
    const cls = `transfer-mode-card${active ? " active" : ""}${active && mode === "move" ? " danger" : ""}`;
    return (
      <button type="button" className={cls} data-testid={`transfer-mode-${mode}`} aria-pressed={active} disabled={busy} onClick={() => set({ mode })}>
        <span className="transfer-mode-head">
          <span className="transfer-mode-title">{title}</span>
        </span>
        <span className="transfer-mode-desc">{desc}</span>
      </button>
    );
  };

  return (
    <Dialog backdropId="transfer-caches-backdrop" className="modal-card transfer-caches-modal" titleId="transfer-caches-title" cardProps={{ "data-testid": "transfer-dialog" }} busy={busy} onClose={p.onClose}>
        <DialogTitleBar titleId="transfer-caches-title" icon={ArrowRightLeft} closeLabel={t.close}>
          {t.transferModalTitle}
        </DialogTitleBar>
        <div className="modal-body transfer-caches-body">
          <div className="form-field">
            <span className="modal-label">{t.transferModeLabel}</span>
            <div className="transfer-mode-grid">
              {modeCard("copy", t.transferModeCopy, t.transferModeCopyDesc)}
              {modeCard("move", t.transferModeMove, t.transferModeMoveDesc)}
            </div>
            {c.mode === "move" && <div className="transfer-move-warning">{t.transferMoveWarning}</div>}
          </div>
          <ScopeCards scope={scope} lists={lists} disabled={busy} lang={lang} onPick={setScope} />
          <div className="form-field">
            <span className="modal-label">{t.transferTargetLabel}</span>
            <div className="transfer-target-switch">
              {(["existing", "new"] as const).map((kind) => (
                <button
                  key={kind}
                  type="button"
                  className={c.targetKind === kind ? "chip-toggle-xs active" : "chip-toggle-xs"}
                  data-testid={`transfer-target-${kind}`}
                  aria-pressed={c.targetKind === kind}
                  onClick={() => {
                    set({ targetKind: kind });
                    setError(null);
                  }}
                >
                  {kind === "existing" ? t.transferTargetExisting : t.transferTargetNew}
                </button>
              ))}
            </div>
            {c.targetKind === "existing" ? (
              <>
                <div className="transfer-target-row">
                  <select className="filter-select transfer-target-select" data-testid="transfer-target-select" value={c.targetPath} onChange={(e) => set({ targetPath: e.target.value })}>
                    <option value="">{t.transferTargetSelectPlaceholder}</option>
                    {targetOptions(others, c.targetPath).map((o) => (
                      <option key={o.path} value={o.path}>
                        {o.name}
                      </option>
                    ))}
                  </select>
                  <button type="button" className="btn btn-secondary btn-sm" data-testid="transfer-browse" onClick={() => void browse()}>
                    <FolderOpen size={14} aria-hidden />
                    {t.transferTargetBrowseBtn}
                  </button>
                </div>
                {c.targetPath ? (
                  <div className="modal-path-preview mono" data-testid="transfer-target-path">
                    {c.targetPath}
                  </div>
                ) : (
                  others.length === 0 && <div className="bulk-hint">{t.transferTargetNoOtherDbs}</div>
                )}
              </>
            ) : (
              <>
                <input
                  className="modal-input"
                  data-testid="transfer-new-name"
                  autoComplete="off"
                  spellCheck={false}
                  placeholder={t.transferTargetNewPlaceholder}
                  value={c.newName}
                  onChange={(e) => set({ newName: e.target.value })}
                />
                {dbStatus.databasesDir && (
                  <div className="modal-path-preview mono" data-testid="transfer-new-preview">
                    {newDatabasePreview(dbStatus.databasesDir, c.newName)}
                  </div>
                )}
              </>
            )}
          </div>
          <div className="form-field">
            <span className="modal-label">{t.transferConflictLabel}</span>
            <div className="transfer-conflict-list" role="radiogroup">
              {conflicts.map(([policy, title, desc]) => (
                <label key={policy} className={c.conflictPolicy === policy ? "transfer-conflict-option active" : "transfer-conflict-option"}>
                  <input type="radio" name="transfer-conflict" data-testid={`transfer-conflict-${policy}`} checked={c.conflictPolicy === policy} onChange={() => set({ conflictPolicy: policy })} />
                  <span className="transfer-conflict-text">
                    <span className="transfer-conflict-title">{title}</span>
                    <span className="transfer-conflict-desc">{desc}</span>
                  </span>
                </label>
              ))}
            </div>
          </div>
          {error && (
            <div className="modal-error" data-testid="transfer-error">
              {error}
            </div>
          )}
        </div>
        <div className="modal-footer">
          <button type="button" className="btn btn-secondary btn-sm" onClick={close} disabled={busy}>
            {t.cancel}
          </button>
          <button
            type="button"
            className={c.mode === "move" ? "btn btn-danger btn-sm" : "btn btn-primary btn-sm"}
            data-testid="transfer-submit"
            disabled={!canSubmitTransfer(c, codes, busy)}
            onClick={() => void submit()}
          >
            {busy ? t.transferSubmitting : c.mode === "move" ? t.transferSubmitMove(codes.length) : t.transferSubmitCopy(codes.length)}
          </button>
        </div>
    </Dialog>
  );
}
