import type { Scope, ScopeLists } from "./scopes";
import { useTexts } from "../../ui/context/TextsContext";
import { groupDigits } from "../../i18n/format";

interface Props {
  scope: Scope;
  lists: ScopeLists;
  disabled: boolean;
  lang: string;
  onPick: (scope: Scope) => void;
}

const SCOPES: Array<[Scope, "bulkEditScopeSelected" | "bulkEditScopeFiltered" | "bulkEditScopeAll"]> = [
  ["selected", "bulkEditScopeSelected"],
  ["filtered", "bulkEditScopeFiltered"],
  ["all", "bulkEditScopeAll"],
];

/** One card per scope with its count; a card whose list is empty cannot be chosen. */
export function ScopeCards({ scope, lists, disabled, lang, onPick }: Props) {
  const t = useTexts();
  return (
    <div className="form-field">
      <span className="modal-label">{t.bulkEditScopeLabel}</span>
      <div className="bulk-scope-grid">
        {SCOPES.map(([id, label]) => (
          <button
            key={id}
            type="button"
            className={scope === id ? "bulk-scope-card active" : "bulk-scope-card"}
            data-testid={`scope-${id}`}
            aria-pressed={scope === id}
            disabled={disabled || lists[id].length === 0}
            onClick={() => onPick(id)}
          >
            <span className="bulk-scope-name">{t[label]}</span>
            <span className="bulk-scope-count">{groupDigits(lists[id].length, lang)}</span>
          </button>
        ))}
      </div>
    </div>
  );
}
