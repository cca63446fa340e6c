import type { FormEvent, ReactNode, RefObject } from "react";
import { Dialog } from "../ui/dialog/Dialog";
import { DialogTitleBar } from "../ui/dialog/DialogTitleBar";
import { useTexts } from "../ui/context/TextsContext";

interface Props {
  idPrefix: "new-db" | "rename-db";
  title: string;
  label: string;
  name: string;
  preview: string | null;
  error: string | null;
  submitLabel: string;
  submitIcon: ReactNode;
  inputRef?: RefObject<HTMLInputElement | null>;
  onNameChange: (name: string) => void;
  onSubmit: (e: FormEvent) => void;
  onClose: () => void;
}

/** The frame both database name dialogs share: one name field, its preview, its error and two buttons. */
export function DatabaseNameDialog(props: Props) {
  const { idPrefix, title, label, name, preview, error, submitLabel, submitIcon, inputRef } = props;
  const t = useTexts();
  const titleId = `${idPrefix}-title`;
  const inputId = `${idPrefix}-name-input`;
  return (
    <Dialog className="modal-card" titleId={titleId} id={`${idPrefix}-dialog`} onClose={props.onClose}>
        <DialogTitleBar titleId={titleId} closeLabel={t.close}>
          {title}
        </DialogTitleBar>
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
    </Dialog>
  );
}
