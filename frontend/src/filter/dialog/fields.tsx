// Small controls and readers the filter dialog's tabs share.
import type { ReactNode } from "react";
import type { FilterState } from "../filterState";

export type UpdateFilter = (patch: Partial<FilterState>) => void;

/** Blank or not a finite number: null. */
export function readNumber(text: string): number | null {
  if (text.trim() === "") return null;
  const n = Number(text);
  return Number.isFinite(n) ? n : null;
}

export function readNonNegative(text: string): number | null {
  const n = readNumber(text);
  return n !== null && n >= 0 ? n : null;
}

/** A whole count of at least 1, rounded down; else null. */
export function readCount(text: string): number | null {
  const n = readNumber(text);
  return n !== null && n >= 1 ? Math.floor(n) : null;
}

export const numberText = (n: number | null) => (n === null ? "" : String(n));

export function Section({ title, action, children, className = "" }: { title?: ReactNode; action?: ReactNode; children: ReactNode; className?: string }) {
  return (
    <section className={`filter-section ${className}`}>
      {(title || action) && (
        <div className="filter-section-head">
          {title && <h4 className="filter-section-title">{title}</h4>}
          {action}
        </div>
      )}
      {children}
    </section>
  );
}

export function ClearLink({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <button type="button" className="btn-link filter-clear-link" onClick={onClick}>
      {label}
    </button>
  );
}

/** Quick-choice chips: the one equal to the value is active; pressing it again clears the value. */
export function ChipRow({ values, value, label, onChange }: { values: number[]; value: number | null; label: (n: number) => string; onChange: (n: number | null) => void }) {
  return (
    <>
      {values.map((n) => (
        <button
          type="button"
          key={n}
          className={`chip-toggle-xs${value === n ? " active" : ""}`}
          aria-pressed={value === n}
          onClick={() => onChange(value === n ? null : n)}
        >
          {label(n)}
        </button>
      ))}
    </>
  );
}

export function Field({ label, htmlFor, children, className = "" }: { label: string; htmlFor?: string; children: ReactNode; className?: string }) {
  return (
    <div className={`form-field ${className}`}>
      <label className="modal-label" htmlFor={htmlFor}>
        {label}
      </label>
      {children}
    </div>
  );
}

/** A row of check pills, one per flag key of the filter. */
export function CheckPills<K extends keyof FilterState>({ items, filter, update, className }: { items: ReadonlyArray<readonly [K, string]>; filter: FilterState; update: UpdateFilter; className: string }) {
  return (
    <div className={className}>
      {items.map(([key, label]) => (
        <label className="check-pill" key={key}>
          <input type="checkbox" checked={filter[key] === true} onChange={(e) => update({ [key]: e.target.checked })} />
          {label}
        </label>
      ))}
    </div>
  );
}

export function TermInput({ value, placeholder, id, onChange }: { value: string; placeholder: string; id?: string; onChange: (term: string) => void }) {
  return (
    <input
      id={id}
      type="text"
      className="modal-input desc-rule-term"
      autoComplete="off"
      spellCheck={false}
      placeholder={placeholder}
      value={value}
      onChange={(e) => onChange(e.target.value)}
    />
  );
}

/** The operator select and the term field of a text rule (names, descriptions, logs). */
export function TextRuleInputs({
  rule,
  placeholder,
  id,
  t,
  change,
}: {
  rule: { operator: "contains" | "notContains"; term: string };
  placeholder: string;
  id?: string;
  t: { filterAdvOpContains: string; filterAdvOpNotContains: string };
  change: (patch: { operator?: "contains" | "notContains"; term?: string }) => void;
}) {
  return (
    <>
      <select className="filter-select desc-rule-op" value={rule.operator} onChange={(e) => change({ operator: e.target.value as "contains" | "notContains" })}>
        <option value="contains">{t.filterAdvOpContains}</option>
        <option value="notContains">{t.filterAdvOpNotContains}</option>
      </select>
      <TermInput id={id} value={rule.term} placeholder={placeholder} onChange={(term) => change({ term })} />
    </>
  );
}

/** A number field of the filter; `read` turns its text into the stored value (blank or unreadable: null). */
export function NumberField(props: { id: string; label: string; value: number | null; placeholder: string; min?: number; max?: number; step?: string; read?: (text: string) => number | null; onChange: (v: number | null) => void }) {
  return (
    <Field label={props.label} htmlFor={props.id}>
      <input
        id={props.id}
        type="number"
        className="modal-input"
        min={props.min}
        max={props.max}
        step={props.step}
        placeholder={props.placeholder}
        value={numberText(props.value)}
        onChange={(e) => props.onChange((props.read ?? readNumber)(e.target.value))}
      />
    </Field>
  );
}
