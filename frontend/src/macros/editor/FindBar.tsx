import type { KeyboardEvent, ReactNode, RefObject } from "react";
import { ChevronDown, ChevronRight, ChevronUp, X } from "lucide-react";
import type { FindOptions } from "./findMatches";
import type { FindBarState } from "./useFindBar";
import { useTexts } from "../../ui/context/TextsContext";

interface Props {
  find: FindBarState;
  findInputRef: RefObject<HTMLInputElement | null>;
  replaceInputRef: RefObject<HTMLInputElement | null>;
}

function FieldWithClear(props: {
  inputRef: RefObject<HTMLInputElement | null>;
  id: string;
  value: string;
  placeholder: string;
  invalid?: boolean;
  clearLabel: string;
  onChange: (v: string) => void;
  onKeyDown: (e: KeyboardEvent<HTMLInputElement>) => void;
}) {
  return (
    <div className={`macro-find-field${props.invalid ? " is-invalid" : ""}`}>
      <input
        ref={props.inputRef}
        id={props.id}
        className="modal-input"
        value={props.value}
        placeholder={props.placeholder}
        spellCheck={false}
        onChange={(e) => props.onChange(e.target.value)}
        onKeyDown={props.onKeyDown}
      />
      {props.value !== "" && (
        <button
          type="button"
          className="icon-btn-clear"
          title={props.clearLabel}
          aria-label={props.clearLabel}
          onClick={() => {
            props.onChange("");
            props.inputRef.current?.focus();
          }}
        >
          <X size={12} />
        </button>
      )}
    </div>
  );
}

function OptionToggle({ on, title, children, onToggle }: { on: boolean; title: string; children: ReactNode; onToggle: () => void }) {
  return (
    <button type="button" className={`macro-find-option${on ? " is-on" : ""}`} title={title} aria-label={title} aria-pressed={on} onClick={onToggle}>
      {children}
    </button>
  );
}

/** The find and replace bar above the text. */
export function FindBar({ find, findInputRef, replaceInputRef }: Props) {
  const t = useTexts();
  const toggle = (key: keyof FindOptions) => find.setOptions({ ...find.options, [key]: !find.options[key] });
  const counter =
    find.error !== null ? (
      <span className="macro-find-counter is-error" title={find.error}>
        {t.macroFindInvalidRegex}
      </span>
    ) : find.query === "" ? null : find.matches.length === 0 ? (
      <span className="macro-find-counter">{t.macroFindNoResults}</span>
    ) : (
      <span className="macro-find-counter">
        {find.index + 1} / {find.matches.length}
      </span>
    );
  return (
    <div className="macro-find-bar" id="macro-find-bar">
      <div className="macro-find-row">
        <button type="button" className="icon-btn" title={t.macroFindToggleReplace} aria-label={t.macroFindToggleReplace} aria-expanded={find.replaceOpen} onClick={find.toggleReplace}>
          {find.replaceOpen ? <ChevronDown size={14} /> : <ChevronRight size={14} />}
        </button>
        <FieldWithClear
          inputRef={findInputRef}
          id="macro-find-input"
          value={find.query}
          placeholder={t.macroFindPlaceholder}
          invalid={find.error !== null}
          clearLabel={t.clearSearch}
          onChange={find.setQuery}
          onKeyDown={(e) => {
            if (e.key !== "Enter") return;
            e.preventDefault();
            if (e.shiftKey) find.previous();
            else find.next();
          }}
        />
        <OptionToggle on={find.options.matchCase} title={t.macroFindMatchCase} onToggle={() => toggle("matchCase")}>Aa</OptionToggle>
        <OptionToggle on={find.options.wholeWord} title={t.macroFindWholeWord} onToggle={() => toggle("wholeWord")}>ab</OptionToggle>
        <OptionToggle on={find.options.regex} title={t.macroFindRegex} onToggle={() => toggle("regex")}>.*</OptionToggle>
        {counter}
        <button type="button" className="icon-btn" title={t.macroFindPrevTitle} aria-label={t.macroFindPrevTitle} disabled={find.matches.length === 0} onClick={find.previous}>
          <ChevronUp size={14} />
        </button>
        <button type="button" className="icon-btn" title={t.macroFindNextTitle} aria-label={t.macroFindNextTitle} disabled={find.matches.length === 0} onClick={find.next}>
          <ChevronDown size={14} />
        </button>
        <button type="button" className="icon-btn" title={`${t.close} (Esc)`} aria-label={`${t.close} (Esc)`} onClick={find.closeBar}>
          <X size={14} />
        </button>
      </div>
      {find.replaceOpen && (
        <div className="macro-find-row macro-replace-row">
          <FieldWithClear
            inputRef={replaceInputRef}
            id="macro-replace-input"
            value={find.replace}
            placeholder={t.macroReplacePlaceholder}
            clearLabel={t.clearSearch}
            onChange={find.setReplace}
            onKeyDown={(e) => {
              if (e.key !== "Enter") return;
              e.preventDefault();
              if ((e.ctrlKey || e.metaKey) && e.altKey) find.replaceAll();
              else find.replaceCurrent();
            }}
          />
          <button type="button" className="btn btn-secondary btn-sm" title={t.macroReplaceBtnTitle} disabled={!find.canReplace} onClick={find.replaceCurrent}>
            {t.macroReplaceBtn}
          </button>
          <button type="button" className="btn btn-secondary btn-sm" title={t.macroReplaceAllBtnTitle} disabled={!find.canReplace} onClick={find.replaceAll}>
            {t.macroReplaceAllBtn}
          </button>
        </div>
      )}
    </div>
  );
}
