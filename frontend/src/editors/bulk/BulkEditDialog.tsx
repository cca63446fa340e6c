import { useState, type ReactNode } from "react";
import { PenLine, X } from "lucide-react";
import { DialogTitleBar } from "../../ui/dialog/DialogTitleBar";
import type { BulkUpdateCachesRequest } from "../../domain/cacheActionTypes";
import { buildBulkRequest, canApplyBulk, enabledFieldCount, initialBulkChoices, type BulkEditChoices } from "./bulkEditModel";
import { ScopeCards } from "./ScopeCards";
import { useDialogRun } from "../../ui/dialog/useDialogRun";
import { Dialog } from "../../ui/dialog/Dialog";
import { useLanguage, useTexts } from "../../ui/context/TextsContext";
import { initialBulkScope, type Scope, type ScopeLists } from "./scopes";

export interface BulkEditDialogProps {
  /** The checked caches, the table's rows and the whole collection. */
  scopeLists: ScopeLists;
  isFiltered: boolean;
  /** Answers true when the change was stored. */
  onApply: (request: BulkUpdateCachesRequest) => Promise<boolean>;
  onClose: () => void;
}

function FieldRow({ enabled, label, testId, onToggle, children }: { enabled: boolean; label: string; testId: string; onToggle: (on: boolean) => void; children: ReactNode }) {
  return (
    <div className={enabled ? "bulk-field-row enabled" : "bulk-field-row"}>
      <label className="bulk-field-toggle">
        <input type="checkbox" data-testid={`${testId}-toggle`} checked={enabled} onChange={(e) => onToggle(e.target.checked)} />
        {label}
      </label>
      {children}
    </div>
  );
}

/** Sets user data, found state and date, status and user flag of many caches with one command. */
export function BulkEditDialog(p: BulkEditDialogProps) {
  const t = useTexts();
  const lang = useLanguage();
  const lists = p.scopeLists;
  const [scope, setScope] = useState<Scope>(() => initialBulkScope(lists, p.isFiltered));
  const [c, setChoices] = useState<BulkEditChoices>(initialBulkChoices);
  const { busy, run } = useDialogRun();
  const close = () => {
    if (!busy) p.onClose();
  };

  const codes = lists[scope];
  const set = (patch: Partial<BulkEditChoices>) => setChoices((prev) => ({ ...prev, ...patch }));
  const setUserData = (i: number, patch: Partial<{ enabled: boolean; text: string }>) =>
    setChoices((prev) => ({ ...prev, userData: prev.userData.map((u, j) => (j === i ? { ...u, ...patch } : u)) }));
  const userDataLabels = [t.colUserData1, t.colUserData2, t.colUserData3, t.colUserData4];

  const apply = async () => {
    if (!canApplyBulk(c, codes, busy)) return;
    await run(async () => {
      if (await p.onApply(buildBulkRequest(c, codes))) p.onClose();
    });
  };

  return (
    <Dialog backdropId="bulk-edit-backdrop" className="modal-card bulk-edit-modal" titleId="bulk-edit-title" cardProps={{ "data-testid": "bulk-edit-dialog" }} busy={busy} onClose={p.onClose}>
        <DialogTitleBar titleId="bulk-edit-title" icon={PenLine} closeLabel={t.close}>
          {t.bulkEditTitle}
        </DialogTitleBar>
        <div className="modal-body">
          <ScopeCards scope={scope} lists={lists} disabled={busy} lang={lang} onPick={setScope} />
          <div className="bulk-hint">{t.bulkEditFieldsHint}</div>
          <div className="form-section-box">
            <div className="form-section-title">{t.bulkEditSectionUserData}</div>
            <div className="bulk-field-list">
              {c.userData.map((u, i) => (
                <FieldRow key={i} enabled={u.enabled} label={userDataLabels[i]} testId={`bulk-ud${i + 1}`} onToggle={(enabled) => setUserData(i, { enabled })}>
                  <input
                    className="modal-input bulk-field-control"
                    data-testid={`bulk-ud${i + 1}`}
                    disabled={!u.enabled}
                    placeholder={t.bulkEditUserDataPlaceholder(i + 1)}
                    value={u.text}
                    onChange={(e) => setUserData(i, { text: e.target.value })}
                  />
                </FieldRow>
              ))}
            </div>
            <div className="bulk-hint">{t.bulkEditUserDataHint}</div>
          </div>
          <div className="form-section-box">
            <div className="form-section-title">{t.bulkEditSectionStatus}</div>
            <div className="bulk-field-list">
              <FieldRow enabled={c.found.enabled} label={t.bulkEditFoundStatusLabel} testId="bulk-found" onToggle={(enabled) => set({ found: { ...c.found, enabled } })}>
                <select className="filter-select bulk-field-control" data-testid="bulk-found" disabled={!c.found.enabled} value={c.found.value} onChange={(e) => set({ found: { ...c.found, value: e.target.value === "unfound" ? "unfound" : "found" } })}>
                  <option value="found">{t.bulkEditFoundYes}</option>
                  <option value="unfound">{t.bulkEditFoundNo}</option>
                </select>
              </FieldRow>
              <FieldRow enabled={c.foundDate.enabled} label={t.bulkEditFoundDateLabel} testId="bulk-found-date" onToggle={(enabled) => set({ foundDate: { ...c.foundDate, enabled } })}>
                <span className="bulk-date-control">
                  <input className="modal-input bulk-field-control" type="date" data-testid="bulk-found-date" disabled={!c.foundDate.enabled} value={c.foundDate.date} onChange={(e) => set({ foundDate: { ...c.foundDate, date: e.target.value } })} />
                  {c.foundDate.enabled &&
                    (c.foundDate.date ? (
                      <button type="button" className="icon-btn" title={t.bulkEditFoundDateClearHint} aria-label={t.bulkEditFoundDateClearHint} onClick={() => set({ foundDate: { ...c.foundDate, date: "" } })}>
                        <X size={13} aria-hidden />
                      </button>
                    ) : (
                      <span className="bulk-date-hint">{t.bulkEditFoundDateClearHint}</span>
                    ))}
                </span>
              </FieldRow>
              <FieldRow enabled={c.status.enabled} label={t.bulkEditCacheStatusLabel} testId="bulk-status" onToggle={(enabled) => set({ status: { ...c.status, enabled } })}>
                <select
                  className="filter-select bulk-field-control"
                  data-testid="bulk-status"
                  disabled={!c.status.enabled}
                  value={c.status.value}
                  onChange={(e) => set({ status: { ...c.status, value: e.target.value === "disabled" ? "disabled" : e.target.value === "archived" ? "archived" : "active" } })}
                >
                  <option value="active">{t.bulkEditStatusActive}</option>
                  <option value="disabled">{t.bulkEditStatusDisabled}</option>
                  <option value="archived">{t.bulkEditStatusArchived}</option>
                </select>
              </FieldRow>
              <FieldRow enabled={c.userFlag.enabled} label={t.bulkEditUserFlagLabel} testId="bulk-flag" onToggle={(enabled) => set({ userFlag: { ...c.userFlag, enabled } })}>
                <select className="filter-select bulk-field-control" data-testid="bulk-flag" disabled={!c.userFlag.enabled} value={c.userFlag.value} onChange={(e) => set({ userFlag: { ...c.userFlag, value: e.target.value === "unflagged" ? "unflagged" : "flagged" } })}>
                  <option value="flagged">{t.bulkEditUserFlagSet}</option>
                  <option value="unflagged">{t.bulkEditUserFlagClear}</option>
                </select>
              </FieldRow>
            </div>
          </div>
        </div>
        <div className="modal-footer">
          <span className="bulk-summary" data-testid="bulk-summary">
            {t.bulkEditSummary(codes.length, enabledFieldCount(c))}
          </span>
          <button type="button" className="btn btn-secondary btn-sm" onClick={close} disabled={busy}>
            {t.cancel}
          </button>
          <button type="button" className="btn btn-primary btn-sm" data-testid="bulk-apply" disabled={!canApplyBulk(c, codes, busy)} onClick={() => void apply()}>
            {busy ? t.bulkEditApplying : t.bulkEditApply}
          </button>
        </div>
    </Dialog>
  );
}
