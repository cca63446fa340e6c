import type { InputHTMLAttributes } from "react";
import { Trash2 } from "lucide-react";

/** A one-line text field of the dialog: no completion, no spell check. */
export function DialogTextInput({ className = "", ...rest }: InputHTMLAttributes<HTMLInputElement>) {
  return <input type="text" autoComplete="off" spellCheck={false} className={`modal-input ${className}`.trim()} {...rest} />;
}

interface TrashButtonProps {
  id: string;
  title: string;
  disabled?: boolean;
  onClick: () => void;
}

/** The small trash-icon button that empties a setting. */
export function TrashButton({ id, title, disabled, onClick }: TrashButtonProps) {
  return (
    <button type="button" id={id} className="btn btn-secondary btn-sm" title={title} aria-label={title} disabled={disabled} onClick={onClick}>
      <Trash2 size={14} aria-hidden />
    </button>
  );
}
