// The run flow: the capability check, the consent for privileged browser
// calls, `run_macro` with the workspace's codes of that moment, and what a
// committed run hands back to the workspace.
import { useCallback, useRef, useState } from "react";
import { invoke } from "../../host/adapter";
import { errorText } from "../../host/errorText";
import type { UiTextTable } from "../../i18n/uiTexts";
import type { ToastKind } from "../../ui/toast/useToast";
import type { MacroCapabilities, MacroFilterAction, MacroRunResult } from "../../domain/macroRecords";

export type RunKind = "dry" | "run";

export interface ConsentRequest {
  dryRun: boolean;
  calls: string[];
}

interface Options {
  t: UiTextTable;
  hasCollection: boolean;
  code: () => string;
  /** Read at the moment of the run, never earlier. */
  scope: () => { filteredGcCodes: string[]; selectedGcCodes: string[] };
  onDatabaseMutated: () => Promise<void> | void;
  onApplyMacroFilter: (action: MacroFilterAction) => void;
  onToast: (kind: ToastKind, text: string) => void;
}

export function useMacroRun(o: Options) {
  const [running, setRunning] = useState<RunKind | null>(null);
  const [result, setResult] = useState<MacroRunResult | null>(null);
  const [consent, setConsent] = useState<ConsentRequest | null>(null);
  const opts = useRef(o);
  opts.current = o;
  const busy = useRef(false);

  const execute = useCallback(async (dryRun: boolean, allowBrowserControl: boolean) => {
    const { t, code, scope, onToast } = opts.current;
    busy.current = true;
    setRunning(dryRun ? "dry" : "run");
    try {
      const { filteredGcCodes, selectedGcCodes } = scope();
      const r = await invoke("run_macro", {
        code: code(),
        dryRun,
        filteredGcCodes,
        selectedGcCodes,
        allowBrowserControl,
      });
      setResult(r);
      if (r.success && !r.dryRun) {
        if (r.cachesUpdated > 0 || r.cachesDeleted > 0) await opts.current.onDatabaseMutated();
        if (r.filterAction) opts.current.onApplyMacroFilter(r.filterAction);
      }
      if (r.success) {
        onToast(
          "success",
          r.dryRun ? t.macroDryRunToast(r.cachesUpdated, r.cachesDeleted) : t.macroRunToast(r.cachesUpdated, r.cachesDeleted),
        );
      }
    } catch (e) {
      onToast("error", errorText(e));
    } finally {
      busy.current = false;
      setRunning(null);
    }
  }, []);

  const start = useCallback(
    async (dryRun: boolean) => {
      const { t, hasCollection, code, onToast } = opts.current;
      if (busy.current) return;
      if (!hasCollection) {
        onToast("error", t.errNoActiveDb);
        return;
      }
      const text = code();
      if (text.trim() === "") return;
      busy.current = true;
      let caps: MacroCapabilities | null = null;
      try {
        caps = await invoke("inspect_macro_capabilities", { code: text });
      } catch {
        // Without the check the run goes on without browser control; a
        // privileged call then stops the script with the engine's refusal.
      }
      busy.current = false;
      if (caps?.usesPrivilegedBrowser) {
        setConsent({ dryRun, calls: caps.privilegedBrowserCalls });
        return;
      }
      await execute(dryRun, false);
    },
    [execute],
  );

  const confirmConsent = useCallback(() => {
    const c = consent;
    setConsent(null);
    if (c) void execute(c.dryRun, true);
  }, [consent, execute]);

  const cancelConsent = useCallback(() => setConsent(null), []);
  const clearResult = useCallback(() => setResult(null), []);

  return { running, result, consent, start, confirmConsent, cancelConsent, clearResult };
}

export type MacroRun = ReturnType<typeof useMacroRun>;
