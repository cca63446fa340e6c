import { useEffect, useRef, useState, type ReactNode } from "react";
import { AlertTriangle, Database, FolderOpen, PackageOpen } from "lucide-react";
import type { DbStatus } from "../domain/dbStatus";
import { invoke, openDialog } from "../host/adapter";
import { Dialog } from "../ui/dialog/Dialog";
import { DialogTitleBar } from "../ui/dialog/DialogTitleBar";
import { useTexts } from "../ui/context/TextsContext";
import {
  DEFAULT_PQ_SETTINGS, moveTarget, pqFormError, settingsFromStored, startedSettings, userDataField, withDeleteFound, withMoveFound,
  withPickedTarget, type PqHousekeepingSettings,
} from "./pqSettings";

export interface PqHousekeepingDialogProps {
  /** The open collection's name; the stored settings are read again when it changes. */
  dbName: string;
  dbStatus: DbStatus;
  cacherName: string;
  onStart: (settings: PqHousekeepingSettings) => void;
  onClose: () => void;
}

const USER_DATA_FIELDS = [1, 2, 3, 4] as const;

/** The name filter and housekeeping options of a pocket-query run, kept per collection; mount it only while open. */
export function PqHousekeepingDialog(p: PqHousekeepingDialogProps) {
  const t = useTexts();
  const [form, setForm] = useState<PqHousekeepingSettings>(() => ({ ...DEFAULT_PQ_SETTINGS }));
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const loadRun = useRef(0);
  const errorRef = useRef<HTMLDivElement>(null);
  // The error stands below the long form: brought into view, so a Start that did nothing says why.
  useEffect(() => {
    if (error) errorRef.current?.scrollIntoView?.({ block: "nearest" });
  }, [error]);

  useEffect(() => {
    const run = ++loadRun.current;
    setError(null);
    setLoading(true);
    invoke("get_pq_housekeeping_settings", {})
      .then(settingsFromStored, () => ({ ...DEFAULT_PQ_SETTINGS }))
      .then((loaded) => {
        if (run !== loadRun.current) return;
        setForm(loaded);
        setLoading(false);
      });
  }, [p.dbName]);

  const set = (patch: Partial<PqHousekeepingSettings>) => setForm((f) => ({ ...f, ...patch }));
  const change = (next: (f: PqHousekeepingSettings) => PqHousekeepingSettings) => {
    setForm(next);
    setError(null);
  };
  const move = moveTarget(form, p.dbStatus);
  const label = p.dbStatus.activeName ?? p.dbName;
  const cacher = p.cacherName.trim();

  const browse = async () => {
    try {
      const chosen = await openDialog({
        title: t.pqMoveFoundTargetLabel,
        defaultPath: p.dbStatus.databasesDir,
        multiple: false,
        filters: [{ name: "SQLite", extensions: ["db", "sqlite", "sqlite3"] }],
      });
      const path = Array.isArray(chosen) ? chosen[0] : chosen;
      if (path && path.trim() !== "") change((f) => withPickedTarget(f, path));
    } catch {
      // A picker that failed chose nothing.
    }
  };

  const submit = () => {
    const failure = pqFormError(form, p.dbStatus.activePath);
    if (failure) {
      setError(t[failure]);
      return;
    }
    setError(null);
    p.onStart(startedSettings(form));
  };

  const check = (testId: string, checked: boolean, text: string, onChange: (on: boolean) => void) => (
    <label className="pq-check">
      <input type="checkbox" data-testid={testId} checked={checked} disabled={loading} onChange={(e) => onChange(e.target.checked)} />
      <span>{text}</span>
    </label>
  );

  return (
    <Dialog className="modal-card pq-modal" titleId="pq-modal-title" cardProps={{ "data-testid": "pq-dialog", "aria-busy": loading }} onClose={p.onClose}>
      <DialogTitleBar titleId="pq-modal-title" icon={PackageOpen} closeLabel={t.close}>
        {t.pqModalTitle}
      </DialogTitleBar>
      <form
        className="pq-form"
        noValidate
        onSubmit={(e) => {
          e.preventDefault();
          if (!loading) submit();
        }}
      >
        <div className="modal-body pq-body">
          <div className="pq-subtitle">
            <span>{t.pqModalSubtitle(label)}</span>
            {label && (
              <span className="pq-db-badge" data-testid="pq-db-badge">
                <Database size={12} aria-hidden />
                {label}
              </span>
            )}
          </div>

          <Section title={t.pqFilterSectionTitle}>
            <TextField testId="pq-include" label={t.pqIncludeLabel} placeholder={t.pqIncludePlaceholder} hint={t.pqIncludeHint} value={form.nameInclude} disabled={loading} onChange={(v) => set({ nameInclude: v })} />
            <TextField testId="pq-exclude" label={t.pqExcludeLabel} placeholder={t.pqExcludePlaceholder} hint={t.pqExcludeHint} value={form.nameExclude} disabled={loading} onChange={(v) => set({ nameExclude: v })} />
          </Section>

          <Section title={t.pqMoveFoundSectionTitle}>
            {check("pq-move-found", form.moveFoundToDb, t.pqMoveFoundLabel, (on) => change((f) => withMoveFound(f, on, move.others)))}
            <div className="bulk-hint">{t.pqMoveFoundHint}</div>
            {form.moveFoundToDb && (
              <div className="pq-subpanel">
                <span className="modal-label">{t.pqMoveFoundTargetLabel}</span>
                <div className="transfer-target-row">
                  <select
                    className="filter-select"
                    data-testid="pq-move-target"
                    aria-label={t.pqMoveFoundTargetLabel}
                    value={move.target}
                    disabled={loading}
                    onChange={(e) => change((f) => ({ ...f, moveFoundTargetDb: e.target.value }))}
                  >
                    <option value="">{t.pqMoveFoundSelectPlaceholder}</option>
                    {move.others.map((e) => (
                      <option key={e.path} value={e.path}>{`${e.name} (${e.path})`}</option>
                    ))}
                    {move.target !== "" && move.known === null && <option value={move.target}>{move.target}</option>}
                  </select>
                  <button type="button" className="btn btn-secondary btn-sm" data-testid="pq-move-browse" disabled={loading} onClick={() => void browse()}>
                    <FolderOpen size={14} aria-hidden />
                    {t.pqMoveFoundBrowseBtn}
                  </button>
                </div>
                {move.others.length === 0 && move.target === "" && <div className="bulk-hint">{t.pqMoveFoundNoOtherDbs}</div>}
                {move.missing && <Warning testId="pq-move-missing">{t.pqMoveFoundMissingWarning}</Warning>}
              </div>
            )}
            {check("pq-delete-found", form.deleteFound, t.pqDeleteFoundLabel, (on) => change((f) => withDeleteFound(f, on)))}
            {form.deleteFound && <Warning testId="pq-delete-warning">{t.pqDeleteFoundHint}</Warning>}
          </Section>

          <Section title={t.pqHousekeepingSectionTitle}>
            <div className="bulk-hint">{t.pqHousekeepingHint}</div>
            {check("pq-archive-missing", form.archiveMissing, t.pqArchiveMissingLabel, (on) => set({ archiveMissing: on }))}
            {check("pq-mark-missing", form.markMissing, t.pqMarkMissingLabel, (on) => (on ? set({ markMissing: true }) : change((f) => ({ ...f, markMissing: false }))))}
            {form.markMissing && (
              <div className="pq-subpanel pq-mark-row">
                <label className="form-field">
                  <span className="modal-label">{t.pqMarkFieldLabel}</span>
                  <select className="filter-select" data-testid="pq-mark-field" value={form.markUserField} disabled={loading} onChange={(e) => set({ markUserField: userDataField(e.target.value) })}>
                    {USER_DATA_FIELDS.map((n) => (
                      <option key={n} value={n}>
                        {t[`colUserData${n}`]}
                      </option>
                    ))}
                  </select>
                </label>
                <TextField
                  testId="pq-mark-value"
                  label={t.pqMarkValueLabel}
                  placeholder={t.pqMarkValuePlaceholder}
                  value={form.markValue}
                  disabled={loading}
                  onChange={(v) => change((f) => ({ ...f, markValue: v }))}
                />
              </div>
            )}
          </Section>

          <Section title={t.pqExcludeOwnSectionTitle}>
            {check("pq-skip-own-import", form.skipOwnCachesOnImport, t.pqSkipOwnImportLabel, (on) => set({ skipOwnCachesOnImport: on }))}
            <div className="bulk-hint" data-testid="pq-skip-own-hint">{t.pqSkipOwnImportHint(cacher)}</div>
            {check("pq-exclude-own", form.excludeOwnCaches, t.pqExcludeOwnLabel, (on) => set({ excludeOwnCaches: on }))}
            <div className="bulk-hint" data-testid="pq-exclude-own-hint">{t.pqExcludeOwnHint(cacher)}</div>
            {cacher === "" && (form.skipOwnCachesOnImport || form.excludeOwnCaches) && (
              <Warning testId="pq-no-cacher-warning">{t.pqExcludeOwnNoCacherNameWarning}</Warning>
            )}
          </Section>

          {error && (
            <div ref={errorRef} className="modal-error" role="alert" data-testid="pq-error">
              {error}
            </div>
          )}
          <div className="bulk-hint">{t.pqSavedPerDbHint}</div>
        </div>
        <div className="modal-footer">
          <button type="button" className="btn btn-secondary btn-sm" onClick={p.onClose}>
            {t.cancel}
          </button>
          <button type="submit" className="btn btn-primary btn-sm" data-testid="pq-start" disabled={loading}>
            {t.pqStartBtn}
          </button>
        </div>
      </form>
    </Dialog>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="pq-section">
      <div className="pq-section-title">{title}</div>
      {children}
    </section>
  );
}

interface TextFieldProps {
  testId: string;
  label: string;
  placeholder: string;
  hint?: string;
  value: string;
  disabled: boolean;
  onChange: (value: string) => void;
}

function TextField({ testId, label, placeholder, hint, value, disabled, onChange }: TextFieldProps) {
  return (
    <label className="form-field">
      <span className="modal-label">{label}</span>
      <input className="modal-input" data-testid={testId} autoComplete="off" spellCheck={false} placeholder={placeholder} value={value} disabled={disabled} onChange={(e) => onChange(e.target.value)} />
      {hint && <span className="bulk-hint">{hint}</span>}
    </label>
  );
}

function Warning({ testId, children }: { testId: string; children: ReactNode }) {
  return (
    <div className="transfer-move-warning pq-warning" data-testid={testId}>
      <AlertTriangle size={13} aria-hidden />
      {children}
    </div>
  );
}
