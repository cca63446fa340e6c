import { useEffect, useRef, useState, type CSSProperties, type ReactNode } from "react";
import { CodeXml, FlaskConical, Info, X } from "lucide-react";
import { Dialog } from "../../ui/dialog/Dialog";
import { useTexts } from "../../ui/context/TextsContext";
import { DISMISSED, type MacroUiButton, type MacroUiField, type MacroUiRequest, type MacroUiResponse } from "./macroUiTypes";
import { answerValues, firstMissingRequired, initialValues, isDisplayOnly, type WorkingValues } from "./macroUiValues";

interface Props {
  request: MacroUiRequest;
  onRespond: (requestId: string, response: MacroUiResponse) => void;
}

function buttonClass(variant: string): string {
  if (variant === "primary") return "btn btn-primary btn-sm";
  if (variant === "danger") return "btn btn-danger btn-sm";
  return "btn btn-secondary btn-sm";
}

/** The popup form of a running macro; mount one per request (keyed by its id). */
export function MacroUiDialog({ request, onRespond }: Props) {
  const t = useTexts();
  const [values, setValues] = useState<WorkingValues>(() => initialValues(request.fields));
  const [error, setError] = useState<string | null>(null);

  const press = (button: MacroUiButton) => {
    if (button.cancel) {
      onRespond(request.requestId, { cancelled: true, button: button.id, values: {} });
      return;
    }
    const missing = firstMissingRequired(request.fields, values);
    if (missing) {
      setError(t.macroUiRequiredField(missing.label !== "" ? missing.label : missing.id));
      return;
    }
    setError(null);
    onRespond(request.requestId, { cancelled: false, button: button.id, values: answerValues(request.fields, values) });
  };
  const dismiss = () => onRespond(request.requestId, { ...DISMISSED, values: {} });

  // Enter on the whole window presses the form's main button.
  const pressRef = useRef(press);
  pressRef.current = press;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Enter") {
        const focused = document.activeElement;
        if (focused instanceof HTMLTextAreaElement || focused instanceof HTMLButtonElement) return;
        const choices = request.buttons.filter((b) => !b.cancel);
        const target = choices.find((b) => b.variant === "primary") ?? choices[0];
        if (!target) return;
        e.preventDefault();
        pressRef.current(target);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [request]);

  const change = (id: string, value: string | boolean) => {
    setValues((current) => ({ ...current, [id]: value }));
    setError(null);
  };
  const style: CSSProperties | undefined =
    request.width ? { width: `${request.width}px`, maxWidth: "calc(100vw - 32px)" } : undefined;
  let focusGiven = false;
  const takesFocus = () => {
    if (focusGiven) return undefined;
    focusGiven = true;
    return { "data-autofocus": true };
  };

  return (
    <Dialog backdropClassName="macro-ui-backdrop" className="modal-card macro-ui-modal" titleId="macro-ui-title" style={style} onClose={dismiss}>
        <div className="modal-header">
          <div className="modal-title-with-icon">
            <CodeXml size={16} className="accent-icon" />
            <h3 id="macro-ui-title">{request.title}</h3>
            {request.dryRun && (
              <span className="macro-ui-dryrun-badge">
                <FlaskConical size={11} />
                {t.macroDryRunBtn}
              </span>
            )}
          </div>
          <button type="button" className="icon-btn" title={t.close} aria-label={t.close} onClick={dismiss}>
            <X size={15} />
          </button>
        </div>
        <div className="modal-body macro-ui-body">
          {request.description && <p className="macro-ui-description">{request.description}</p>}
          {request.fields.map((field, index) => (
            <FieldBlock key={`${index}-${field.id}`} field={field} value={values[field.id]} onChange={change} takesFocus={takesFocus} />
          ))}
          {error && <div className="modal-error">{error}</div>}
        </div>
        <div className="modal-footer macro-ui-footer">
          {request.buttons.map((b, index) => (
            <button key={`${index}-${b.id}`} type="button" className={buttonClass(b.variant)} onClick={() => press(b)}>
              {b.label}
            </button>
          ))}
        </div>
    </Dialog>
  );
}

interface FieldProps {
  field: MacroUiField;
  value: string | boolean | undefined;
  onChange: (id: string, value: string | boolean) => void;
  takesFocus: () => Record<string, boolean> | undefined;
}

function Label({ field, htmlFor }: { field: MacroUiField; htmlFor?: string }) {
  if (field.label === "") return null;
  return (
    <label className="macro-ui-label" htmlFor={htmlFor}>
      {field.label}
      {field.required && <span className="macro-ui-req"> *</span>}
    </label>
  );
}

function Hint({ field }: { field: MacroUiField }) {
  return field.description ? <div className="macro-ui-hint">{field.description}</div> : null;
}

function FieldBlock({ field, value, onChange, takesFocus }: FieldProps) {
  const inputId = `macro-ui-${field.id}`;
  const text = typeof value === "string" ? value : "";
  const numeric = field.type === "number" || field.type === "date";
  let body: ReactNode;
  switch (field.type) {
    case "divider":
      return <div className="macro-ui-divider" />;
    case "heading":
      return <div className="macro-ui-heading">{field.label}</div>;
    case "checkbox":
      body = (
        <label className="macro-ui-checkbox">
          <input id={inputId} type="checkbox" checked={value === true} onChange={(e) => onChange(field.id, e.target.checked)} {...takesFocus()} />
          <span>
            {field.label}
            {field.required && <span className="macro-ui-req"> *</span>}
          </span>
        </label>
      );
      break;
    case "radio": {
      // The group takes the focus on its checked option, or on its first when none is checked.
      const focus = takesFocus();
      const focused = Math.max(0, field.options.findIndex((o) => o.value === text));
      body = (
        <>
          <Label field={field} />
          <div className="macro-ui-radio-group" role="radiogroup">
            {field.options.map((o, i) => (
              <label key={`${i}-${o.value}`}>
                <input
                  type="radio"
                  name={inputId}
                  value={o.value}
                  checked={text === o.value}
                  onChange={() => onChange(field.id, o.value)}
                  {...(i === focused ? focus : undefined)}
                />
                <span>{o.label}</span>
              </label>
            ))}
          </div>
        </>
      );
      break;
    }
    case "select":
      body = (
        <>
          <Label field={field} htmlFor={inputId} />
          <select id={inputId} className="modal-input" value={text} onChange={(e) => onChange(field.id, e.target.value)} {...takesFocus()}>
            {field.options.map((o, i) => (
              <option key={`${i}-${o.value}`} value={o.value}>
                {o.label}
              </option>
            ))}
          </select>
        </>
      );
      break;
    case "textarea":
      body = (
        <>
          <Label field={field} htmlFor={inputId} />
          <textarea
            id={inputId}
            className="modal-input macro-ui-textarea"
            rows={4}
            placeholder={field.placeholder ?? undefined}
            value={text}
            onChange={(e) => onChange(field.id, e.target.value)}
            {...takesFocus()}
          />
        </>
      );
      break;
    default:
      if (isDisplayOnly(field.type)) {
        return (
          <div className="macro-ui-info-box">
            <Info size={14} />
            <span>{field.label !== "" ? field.label : (field.description ?? "")}</span>
          </div>
        );
      }
      body = (
        <>
          <Label field={field} htmlFor={inputId} />
          <input
            id={inputId}
            className="modal-input"
            type={field.type === "number" ? "number" : field.type === "date" ? "date" : "text"}
            placeholder={field.placeholder ?? undefined}
            min={numeric && field.min !== null ? field.min : undefined}
            max={numeric && field.max !== null ? field.max : undefined}
            step={numeric && field.step !== null ? field.step : undefined}
            value={text}
            onChange={(e) => onChange(field.id, e.target.value)}
            {...takesFocus()}
          />
        </>
      );
  }
  return (
    <div className="macro-ui-field">
      {body}
      <Hint field={field} />
    </div>
  );
}
