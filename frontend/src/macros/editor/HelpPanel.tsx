import { memo, useEffect, useMemo, useRef, useState } from "react";
import { Check, Plus, X } from "lucide-react";
import { filterHelpSections } from "./helpSearch";
import { macroReference } from "./reference/macroReference";
import { useTexts } from "../../ui/context/TextsContext";

interface Props {
  lang: string;
  onInsert: (snippet: string) => void;
  onClose: () => void;
}

/** The macro API reference with its search; a snippet goes into the text as one change. */
export const HelpPanel = memo(function HelpPanel({ lang, onInsert, onClose }: Props) {
  const t = useTexts();
  const [search, setSearch] = useState("");
  const [inserted, setInserted] = useState<string | null>(null);
  const timer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(timer.current), []);
  const sections = useMemo(() => filterHelpSections(macroReference(lang), search), [lang, search]);

  const insert = (key: string, snippet: string) => {
    onInsert(snippet);
    setInserted(key);
    window.clearTimeout(timer.current);
    timer.current = window.setTimeout(() => setInserted(null), 1000);
  };

  return (
    <aside className="macro-help-panel" id="macro-help-panel">
      <div className="macro-help-header">
        <h3>{t.macroHelpTitle}</h3>
        <button type="button" className="icon-btn" title={t.close} aria-label={t.close} onClick={onClose}>
          <X size={14} />
        </button>
      </div>
      <div className="search-box macro-help-search">
        <input
          className="modal-input"
          id="macro-help-search"
          value={search}
          placeholder={t.macroHelpSearchPlaceholder}
          onChange={(e) => setSearch(e.target.value)}
        />
        {search !== "" && (
          <button type="button" className="icon-btn-clear" title={t.clearSearch} aria-label={t.clearSearch} onClick={() => setSearch("")}>
            <X size={12} />
          </button>
        )}
      </div>
      <div className="macro-help-body">
        {sections.length === 0 && <p className="macro-help-empty">{t.macroHelpNoResults}</p>}
        {sections.map((section) => (
          <section key={section.id} className="macro-help-section" data-section={section.id}>
            <h4>{section.title}</h4>
            {section.intro && <p className="macro-help-intro">{section.intro}</p>}
            {section.items.map((item) => {
              const key = `${section.id}|${item.signature}`;
              const done = inserted === key;
              return (
                <div key={key} className="macro-help-item">
                  <code>{item.signature}</code>
                  <p>{item.description}</p>
                  {item.snippet !== undefined && (
                    <button
                      type="button"
                      className="btn btn-secondary btn-xs"
                      title={t.macroInsertSnippetTitle}
                      onClick={() => insert(key, item.snippet!)}
                    >
                      {done ? <Check size={12} /> : <Plus size={12} />}
                      {done ? t.macroInsertedShort : t.macroInsertShort}
                    </button>
                  )}
                </div>
              );
            })}
          </section>
        ))}
      </div>
    </aside>
  );
});
