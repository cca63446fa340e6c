import { CircleAlert, CircleCheck, X } from "lucide-react";
import type { ToastMessage } from "./useToast";

export function ToastView({ toast, onDismiss }: { toast: ToastMessage | null; onDismiss: () => void }) {
  if (!toast) return null;
  const Icon = toast.kind === "success" ? CircleCheck : CircleAlert;
  return (
    <div className={`toast toast-${toast.kind}`} role="status">
      <Icon size={15} className="toast-icon" aria-hidden="true" />
      <span className="toast-text">{toast.text}</span>
      <button type="button" className="toast-close" aria-label="×" onClick={onDismiss}>
        <X size={14} aria-hidden="true" />
      </button>
    </div>
  );
}
