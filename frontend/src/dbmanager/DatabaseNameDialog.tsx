import type { FormEvent, ReactNode, RefObject } from "react";
import { X } from "lucide-react";
import type { UiTextTable } from "../i18n/uiTexts";

interface Props {
  idPrefix: "new-db" | "rename-db";
  title: string;
  label: string;
  name: string;
  preview: string | null;
  error: string | null;
  submitLabel: string;
  submitIcon: ReactNode;
  inputRef: RefObject<HTMLInputElement | null>;
  t: UiTextTable;
  onNameChange: (name: string) => void;
  onSubmit: (e: FormEvent) => void;
  onClose: () => void;
}

/** The frame both database name dialogs share: one name field, its preview, its error and two buttons. */
export function DatabaseNameDialog(props: Props) {
  const { idPrefix, title, label, name, preview, error, submitLabel, submitIcon, inputRef, t } = props;
  const titleId = `${idPrefix}-title`;
  const inputId = `${idPrefix}-name-input`;
  return (
    <div
      className="modal-backdrop"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) props.onClose();
      }}
    >
      <div className="modal-card" role="dialog" aria-modal="true" aria-labelledby={titleId} id={`${idPrefix}-dialog`}>
        <div className="modal-header">
          <h3 id={titleId}>{title}</h3>
          <button type="button" className="icon-btn" title={t.close} aria-label={t.close} onClick={props.onClose}>
            <X size={15} aria-hidden />
          </button>
        </div>
        <form onSubmit={props.onSubmit}>
          <div className="modal-body">
            <label htmlFor={inputId} className="modal-label">
              {label}
            </label>
            <input
              ref={inputRef}
              id={inputId}
              type="text"
              className="modal-input"
              autoComplete="off"
              spellCheck={false}
              placeholder={t.createModalPlaceholder}
              value={name}
              onChange={(e) => props.onNameChange(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === "Escape") props.onClose();
              }}
            />
            {preview !== null && <div className="modal-path-preview mono">{preview}</div>}
            {error && (
              <div className="modal-error" id={`${idPrefix}-error`}>
                {error}
              </div>
            )}
          </div>
          <div className="modal-footer">
            <button type="button" className="btn btn-secondary btn-sm" onClick={props.onClose}>
              {t.cancel}
            </button>
            <button type="submit" className="btn btn-primary btn-sm" id={`${idPrefix}-submit`}>
              {submitIcon}
              {submitLabel}
            </button>
          </div>
        </form>
      </div>
    </div>
  );
}
