import { BookOpen, Download, FlaskConical, Loader2, Play, Redo2, Save, Search, Undo2 } from "lucide-react";
import type { RunKind } from "./useMacroRun";
import { useTexts } from "../../ui/context/TextsContext";

interface Props {
  nameField: string;
  saving: boolean;
  blank: boolean;
  canRun: boolean;
  running: RunKind | null;
  canUndo: boolean;
  canRedo: boolean;
  scope: string;
  onNameChange: (name: string) => void;
  onSave: () => void;
  onExport: () => void;
  onUndo: () => void;
  onRedo: () => void;
  onFind: () => void;
  onRun: (dryRun: boolean) => void;
  onToggleHelp: () => void;
}

/** Name, save and export, undo and redo, find, the scope badge, the two runs and the help toggle. */
export function MacroToolbar(p: Props) {
  const {  } = p;
  const t = useTexts();
  const spin = (kind: RunKind, Icon: typeof Play) => (p.running === kind ? <Loader2 size={14} className="spin" /> : <Icon size={14} />);
  return (
    <div className="macro-toolbar">
      <input
        className="modal-input macro-name-input"
        id="macro-name-input"
        value={p.nameField}
        placeholder={t.macroNamePlaceholder}
        onChange={(e) => p.onNameChange(e.target.value)}
      />
      <button type="button" className="btn btn-primary btn-sm" id="macro-save-btn" disabled={p.saving || p.nameField.trim() === ""} onClick={p.onSave}>
        <Save size={14} />
        {t.save}
      </button>
      <button type="button" className="btn btn-secondary btn-sm" id="macro-export-btn" title={t.macroExportBtnTitle} disabled={p.blank} onClick={p.onExport}>
        <Download size={14} />
        {t.macroExportBtn}
      </button>
      <button type="button" className="icon-btn" id="macro-undo-btn" title={t.macroUndoTitle} aria-label={t.macroUndoTitle} disabled={!p.canUndo} onClick={p.onUndo}>
        <Undo2 size={14} />
      </button>
      <button type="button" className="icon-btn" id="macro-redo-btn" title={t.macroRedoTitle} aria-label={t.macroRedoTitle} disabled={!p.canRedo} onClick={p.onRedo}>
        <Redo2 size={14} />
      </button>
      <button type="button" className="btn btn-secondary btn-sm" id="macro-find-btn" title={t.macroFindBtnTitle} onClick={p.onFind}>
        <Search size={14} />
        {t.macroFindBtn}
      </button>
      <span className="macro-scope-badge" id="macro-scope-badge" title={t.macroScopeTooltip}>
        {p.scope}
      </span>
      <span className="macro-toolbar-gap" />
      <button type="button" className="btn btn-secondary btn-sm" id="macro-dry-run-btn" title={t.macroDryRunTooltip} disabled={!p.canRun} onClick={() => p.onRun(true)}>
        {spin("dry", FlaskConical)}
        {t.macroDryRunBtn}
      </button>
      <button type="button" className="btn btn-primary btn-sm" id="macro-run-btn" title={t.macroRunTooltip} disabled={!p.canRun} onClick={() => p.onRun(false)}>
        {spin("run", Play)}
        {t.macroRunBtn}
      </button>
      <button type="button" className="btn btn-secondary btn-sm" id="macro-help-btn" title={t.macroHelpToggle} onClick={p.onToggleHelp}>
        <BookOpen size={14} />
        {t.macroHelpBtn}
      </button>
    </div>
  );
}
