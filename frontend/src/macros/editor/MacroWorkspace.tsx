import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import type { DbStatus } from "../../domain/dbStatus";
import type { ToastKind } from "../../ui/toast/useToast";
import { BrowserConsentDialog } from "./BrowserConsentDialog";
import { CodeEditor } from "./CodeEditor";
import { FindBar } from "./FindBar";
import { HelpPanel } from "./HelpPanel";
import { MacroConsole } from "./MacroConsole";
import { MacroListPanel } from "./MacroListPanel";
import { MacroToolbar } from "./MacroToolbar";
import { matchSegments } from "./findMatches";
import type { MacroFilterAction } from "../../domain/macroRecords";
import { modalOpen, useEditorText } from "./useEditorText";
import { useFindBar } from "./useFindBar";
import { useMacroLibrary } from "./useMacroLibrary";
import { useMacroRun } from "./useMacroRun";
import { useTexts } from "../../ui/context/TextsContext";

export interface MacroWorkspaceProps {
  dbStatus: DbStatus;
  filteredGcCodes: string[];
  selectedGcCodes: string[];
  totalCacheCount: number;
  lang: "de" | "en";
  isActive: boolean;
  reloadToken: number;
  selectMacroName: string | null;
  onSelectMacroConsumed: () => void;
  onDatabaseMutated: () => Promise<void> | void;
  onApplyMacroFilter: (action: MacroFilterAction) => void;
  onToast: (kind: ToastKind, text: string) => void;
}

const isMod = (e: { ctrlKey: boolean; metaKey: boolean }) => e.ctrlKey || e.metaKey;
const POSITION_DELAY_MS = 100;

/** The macros tab: list, toolbar, find bar, text, console, help and the consent dialog. */
export function MacroWorkspace(props: MacroWorkspaceProps) {
  const { lang, isActive, dbStatus, onToast } = props;
  const t = useTexts();
  const areaRef = useRef<HTMLTextAreaElement | null>(null);
  const findInputRef = useRef<HTMLInputElement | null>(null);
  const replaceInputRef = useRef<HTMLInputElement | null>(null);
  const [helpOpen, setHelpOpen] = useState(true);
  const closeHelp = useCallback(() => setHelpOpen(false), []);
  const latest = useRef(props);
  latest.current = props;

  const text = useEditorText(areaRef);
  const run = useMacroRun({
    t,
    hasCollection: !!dbStatus.activePath,
    code: () => text.codeRef.current,
    scope: () => ({ filteredGcCodes: latest.current.filteredGcCodes, selectedGcCodes: latest.current.selectedGcCodes }),
    onDatabaseMutated: () => latest.current.onDatabaseMutated(),
    onApplyMacroFilter: (a) => latest.current.onApplyMacroFilter(a),
    onToast,
  });
  const library = useMacroLibrary({
    text,
    areaRef,
    lang,
    t,
    reloadToken: props.reloadToken,
    selectMacroName: props.selectMacroName,
    onSelectMacroConsumed: props.onSelectMacroConsumed,
    onToast,
    clearConsole: run.clearResult,
  });
  const find = useFindBar({ text, areaRef, findInputRef, replaceInputRef, t, onToast });

  // Positions are stored 100 ms after the last caret move or scroll.
  const positionTimer = useRef<number | undefined>(undefined);
  const { storeOpenPosition } = library;
  const onPositionActivity = useCallback(() => {
    window.clearTimeout(positionTimer.current);
    positionTimer.current = window.setTimeout(() => storeOpenPosition(), POSITION_DELAY_MS);
  }, [storeOpenPosition]);
  useEffect(() => () => window.clearTimeout(positionTimer.current), []);

  const blank = text.code.trim() === "";
  const canRun = !!dbStatus.activePath && !blank && run.running === null;

  const onEditorKey = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    const key = e.key.toLowerCase();
    if (e.key === "Tab" && !isMod(e) && !e.altKey && !e.shiftKey) {
      e.preventDefault();
      text.insertText("  ");
    } else if (isMod(e) && key === "s") {
      e.preventDefault();
      void library.save();
    } else if (isMod(e) && e.key === "Enter") {
      e.preventDefault();
      if (run.running === null) void run.start(false);
    } else if (isMod(e) && key === "z" && !e.shiftKey) {
      e.preventDefault();
      text.undo();
    } else if (isMod(e) && (key === "y" || (key === "z" && e.shiftKey))) {
      e.preventDefault();
      text.redo();
    }
  };

  // The bar's shortcuts, taken before the workspace's own keys while this tab is shown.
  const findRef = useRef(find);
  findRef.current = find;
  useEffect(() => {
    if (!isActive) return;
    const onKey = (e: globalThis.KeyboardEvent) => {
      if (modalOpen()) return;
      const f = findRef.current;
      const key = e.key.toLowerCase();
      if (isMod(e) && !e.altKey && !e.shiftKey && (key === "f" || key === "h")) {
        e.preventDefault();
        f.openBar(key === "h");
      } else if (e.key === "F3") {
        e.preventDefault();
        if (f.open) {
          if (e.shiftKey) f.previous();
          else f.next();
        } else if (f.query !== "") f.openBar(false);
      } else if (e.key === "Escape" && f.open) {
        const bar = document.getElementById("macro-find-bar");
        const inside = document.activeElement === areaRef.current || (bar !== null && bar.contains(document.activeElement));
        if (!inside) return;
        e.preventDefault();
        f.closeBar();
      }
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [isActive]);

  const findSegments = useMemo(
    () => (find.open && find.matches.length > 0 ? matchSegments(text.code, find.matches, find.index) : null),
    [find.open, find.matches, find.index, text.code],
  );
  const errorLine = run.result && !run.result.success ? (run.result.errorLine ?? null) : null;
  const scope = dbStatus.activePath
    ? `${dbStatus.activeName ?? ""} · ${t.macroScopeCounts(props.filteredGcCodes.length, props.totalCacheCount, props.selectedGcCodes.length)}`
    : t.noDbSelected;

  return (
    <div className="macro-workspace" id="macro-workspace">
      <MacroListPanel
        list={library.list}
        loading={library.loading}
        currentName={library.currentName}
        unsaved={library.unsaved}
        onOpen={(entry) => void library.openEntry(entry)}
        onDelete={(entry) => void library.remove(entry)}
        onNew={() => void library.newMacro()}
        onLoadExample={(kind) => void library.loadExample(kind)}
      />
      <div className="macro-main">
        <MacroToolbar
          nameField={library.nameField}
          saving={library.saving}
          blank={blank}
          canRun={canRun}
          running={run.running}
          canUndo={text.canUndo}
          canRedo={text.canRedo}
          scope={scope}
          onNameChange={library.setNameField}
          onSave={() => void library.save()}
          onExport={() => void library.exportMacro()}
          onUndo={text.undo}
          onRedo={text.redo}
          onFind={() => (find.open ? find.closeBar() : find.openBar(false))}
          onRun={(dryRun) => void run.start(dryRun)}
          onToggleHelp={() => setHelpOpen((v) => !v)}
        />
        {find.open && <FindBar find={find} findInputRef={findInputRef} replaceInputRef={replaceInputRef} />}
        <CodeEditor
          areaRef={areaRef}
          code={text.code}
          findSegments={findSegments}
          errorLine={errorLine}
          label={t.macroEditorLabel}
          onTyped={text.typed}
          onSelectionSeen={text.noteSelection}
          onPositionActivity={onPositionActivity}
          onKeyDown={onEditorKey}
        />
        <MacroConsole result={run.result} onClear={run.clearResult} />
      </div>
      {helpOpen && <HelpPanel lang={lang} onInsert={text.insertText} onClose={closeHelp} />}
      {run.consent && isActive && <BrowserConsentDialog request={run.consent} onConfirm={run.confirmConsent} onCancel={run.cancelConsent} />}
    </div>
  );
}
