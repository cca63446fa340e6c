import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { Check, ClipboardPaste, Loader2 } from "lucide-react";
import { Dialog } from "../ui/dialog/Dialog";
import { DialogTitleBar } from "../ui/dialog/DialogTitleBar";
import { useDialogRun } from "../ui/dialog/useDialogRun";
import { useTexts } from "../ui/context/TextsContext";
import { extractGcCodes } from "./extractGcCodes";

interface Props {
  dbName: string;
  existingGcCodes: ReadonlySet<string>;
  onImport: (codes: string[], userData1: string, sendToPgc: boolean) => Promise<void>;
  onClose: () => void;
}

const kPreviewChips = 120;

/** Pasted text becomes GC codes; the new ones become empty caches (optionally sent on to Project-GC). */
export function ImportGcCodesDialog({ dbName, existingGcCodes, onImport, onClose }: Props) {
  const t = useTexts();
  const [text, setText] = useState("");
  const [userData1, setUserData1] = useState("");
  const [running, setRunning] = useState<"import" | "pgc" | null>(null);
  const { busy, run } = useDialogRun(onClose);
  const [clipNote, setClipNote] = useState(false);
  const areaRef = useRef<HTMLTextAreaElement | null>(null);

  const readClipboard = useCallback(async () => {
    setClipNote(false);
    try {
      if (!navigator.clipboard?.readText) throw new Error("no clipboard");
      const clip = await navigator.clipboard.readText();
      if (clip.trim() !== "") setText(clip);
      else areaRef.current?.focus();
    } catch {
      setClipNote(true);
      areaRef.current?.focus();
    }
  }, []);

  // The clipboard is offered on opening.
  useEffect(() => {
    void readClipboard();
  }, [readClipboard]);

  const codes = useMemo(() => extractGcCodes(text), [text]);
  const fresh = useMemo(() => codes.filter((c) => !existingGcCodes.has(c)), [codes, existingGcCodes]);
  const existing = codes.length - fresh.length;

  const act = async (kind: "import" | "pgc") => {
    setRunning(kind);
    try {
      await run(() => onImport(fresh, userData1.trim(), kind === "pgc"), { close: true });
    } finally {
      setRunning(null);
    }
  };
  const actionsOff = fresh.length === 0 || busy;
  return (
    <Dialog className="modal-card import-gc-codes-modal" titleId="import-gc-codes-title" cardProps={{ "data-testid": "import-gc-codes" }} busy={busy} onClose={onClose}>
        <DialogTitleBar titleId="import-gc-codes-title" closeLabel={t.close}>
          {t.importCodesModalTitle}
          {dbName ? ` · ${dbName}` : ""}
        </DialogTitleBar>
        <div className="modal-body import-gc-codes-body">
          <div className="import-gc-codes-hint">{t.importCodesModalHint}</div>
          <div className="import-gc-codes-input-head">
            <label htmlFor="import-gc-codes-text" className="modal-label">
              {t.importCodesTextareaLabel}
            </label>
            <div className="import-gc-codes-input-actions">
              <button type="button" className="btn btn-secondary btn-sm" disabled={busy} onClick={() => void readClipboard()}>
                <ClipboardPaste size={13} aria-hidden />
                {t.importCodesPasteBtn}
              </button>
              {text !== "" && (
                <button
                  type="button"
                  className="btn btn-secondary btn-sm"
                  disabled={busy}
                  onClick={() => {
                    setText("");
                    areaRef.current?.focus();
                  }}
                >
                  {t.macroClearConsole}
                </button>
              )}
            </div>
          </div>
          <textarea
            id="import-gc-codes-text"
            ref={areaRef}
            className="modal-input import-gc-codes-textarea mono"
            rows={5}
            disabled={busy}
            placeholder={t.importCodesTextareaPlaceholder}
            value={text}
            onChange={(e) => setText(e.target.value)}
          />
          {clipNote && <div className="import-gc-codes-clip-note">{t.importCodesClipboardHint}</div>}
          <div className="import-gc-codes-stats">
            <span className="import-gc-stat">{t.importCodesFoundCount(codes.length)}</span>
            <span className={fresh.length > 0 ? "import-gc-stat is-new" : "import-gc-stat"}>{t.importCodesNewCount(fresh.length)}</span>
            {existing > 0 && <span className="import-gc-stat is-existing">{t.importCodesExistingCount(existing)}</span>}
          </div>
          {codes.length > 0 && (
            <div className="import-gc-codes-preview">
              {codes.slice(0, kPreviewChips).map((c) => {
                const old = existingGcCodes.has(c);
                return (
                  <span key={c} className={old ? "import-gc-chip is-existing" : "import-gc-chip is-new"} title={old ? t.importCodesAlreadyInDbTooltip : t.importCodesWillAddTooltip}>
                    {old && <Check size={11} aria-hidden />}
                    {c}
                  </span>
                );
              })}
              {codes.length > kPreviewChips && <span className="import-gc-chip import-gc-chip-more">+{codes.length - kPreviewChips}</span>}
            </div>
          )}
          <div className="import-gc-codes-ud-row">
            <label htmlFor="import-gc-codes-ud1" className="modal-label">
              {t.importCodesUserData1Label}
            </label>
            <input
              id="import-gc-codes-ud1"
              type="text"
              className="modal-input"
              disabled={busy}
              placeholder={t.importCodesUserData1Placeholder}
              value={userData1}
              onChange={(e) => setUserData1(e.target.value)}
            />
          </div>
        </div>
        <div className="modal-footer import-gc-codes-footer">
          <button type="button" className="btn btn-secondary btn-sm" disabled={busy} onClick={onClose}>
            {t.cancel}
          </button>
          <button type="button" className="btn btn-secondary btn-sm" title={t.importCodesSendPgcTooltip} disabled={actionsOff} onClick={() => void act("pgc")}>
            {running === "pgc" && <Loader2 size={13} className="spin" aria-hidden />}
            {t.importCodesAndPgcBtn}
          </button>
          <button type="button" className="btn btn-primary btn-sm" disabled={actionsOff} onClick={() => void act("import")}>
            {running === "import" && <Loader2 size={13} className="spin" aria-hidden />}
            {t.importCodesConfirmBtn(fresh.length)}
          </button>
        </div>
    </Dialog>
  );
}
