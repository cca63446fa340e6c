import type { UiTextTable } from "../../i18n/uiTexts";
import type { MacroRunResult } from "../../domain/macroRecords";
import { useTexts } from "../../ui/context/TextsContext";

interface Props {
  result: MacroRunResult | null;
  onClear: () => void;
}

function statusOf(r: MacroRunResult, t: UiTextTable): { text: string; cls: string } {
  if (!r.success) return { text: t.macroStatusError, cls: "is-error" };
  return r.dryRun ? { text: t.macroStatusDryRun, cls: "is-dry" } : { text: t.macroStatusSuccess, cls: "is-success" };
}

/** The output of the last run: status, figures, the error with its line, the printed lines. */
export function MacroConsole({ result, onClear }: Props) {
  const t = useTexts();
  const status = result ? statusOf(result, t) : null;
  return (
    <section className="macro-console" id="macro-console">
      <div className="macro-console-header">
        <span className="macro-console-title">{t.macroConsoleTitle}</span>
        {result && status && (
          <>
            <span className={`macro-status-pill ${status.cls}`}>{status.text}</span>
            <span className="macro-console-summary">{t.macroStatSummary(result.cachesUpdated, result.cachesDeleted, result.durationMs)}</span>
            <button type="button" className="btn-link" onClick={onClear}>
              {t.macroClearConsole}
            </button>
          </>
        )}
      </div>
      <div className="macro-console-body">
        {!result && <p className="macro-console-hint">{t.macroConsoleHint}</p>}
        {result?.error && (
          <p className="macro-console-error">
            {result.errorLine !== null && result.errorLine !== undefined ? `${t.macroErrorLinePrefix(result.errorLine)} ` : ""}
            {result.error}
          </p>
        )}
        {result && result.output.length > 0 && <pre className="macro-console-output">{result.output.join("\n")}</pre>}
        {result && result.success && result.output.length === 0 && <p className="macro-console-hint">{t.macroConsoleNoOutput}</p>}
      </div>
    </section>
  );
}
