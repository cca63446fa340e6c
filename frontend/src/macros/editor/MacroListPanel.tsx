import { FileCode, Plus, Sparkles, Trash2 } from "lucide-react";
import type { MacroEntry } from "../../domain/macroRecords";
import type { ExampleKind } from "./useMacroLibrary";
import { useTexts } from "../../ui/context/TextsContext";

interface Props {
  list: MacroEntry[];
  loading: boolean;
  currentName: string;
  unsaved: boolean;
  onOpen: (entry: MacroEntry) => void;
  onDelete: (entry: MacroEntry) => void;
  onNew: () => void;
  onLoadExample: (kind: ExampleKind) => void;
}

/** The stored macros, with New and the two examples. */
export function MacroListPanel({ list, loading, currentName, unsaved, onOpen, onDelete, onNew, onLoadExample }: Props) {
  const t = useTexts();
  return (
    <nav className="macro-list-panel" id="macro-list-panel">
      <div className="macro-list-header">
        <h3>{t.macroListHeading}</h3>
        <button type="button" className="btn btn-secondary btn-sm" id="macro-new-btn" onClick={onNew}>
          <Plus size={14} />
          {t.macroNewBtn}
        </button>
      </div>
      <ul className="macro-list">
        {loading && <li className="macro-list-note">{t.macroLoading}</li>}
        {!loading && list.length === 0 && <li className="macro-list-note">{t.macroEmptyList}</li>}
        {!loading &&
          list.map((entry) => {
            const open = entry.name === currentName;
            return (
              <li key={entry.name} className={`macro-list-entry${open ? " is-open" : ""}`} data-name={entry.name}>
                <button type="button" className="macro-list-open" onClick={() => onOpen(entry)}>
                  <FileCode size={14} />
                  <span>{entry.name}{open && unsaved ? " •" : ""}</span>
                </button>
                <button
                  type="button"
                  className="icon-btn macro-list-delete"
                  title={t.macroDeleteBtn}
                  aria-label={`${t.macroDeleteBtn}: ${entry.name}`}
                  onClick={(e) => {
                    e.stopPropagation();
                    onDelete(entry);
                  }}
                >
                  <Trash2 size={13} />
                </button>
              </li>
            );
          })}
      </ul>
      <div className="macro-list-footer">
        <button type="button" className="btn btn-secondary btn-sm" id="macro-example-btn" onClick={() => onLoadExample("basic")}>
          <Sparkles size={14} />
          {t.macroLoadExampleBtn}
        </button>
        <button type="button" className="btn btn-secondary btn-sm" id="macro-gui-example-btn" onClick={() => onLoadExample("gui")}>
          <Sparkles size={14} />
          {t.macroLoadGuiExampleBtn}
        </button>
      </div>
    </nav>
  );
}
