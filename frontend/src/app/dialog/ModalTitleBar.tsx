import type { ReactNode } from "react";
import { X, type LucideIcon } from "lucide-react";

/** A dialog's header: icon and title (the dialog is labelled by `titleId`) and the close button. */
export function ModalTitleBar({ titleId, icon: Icon, closeLabel, onClose, children }: { titleId: string; icon: LucideIcon; closeLabel: string; onClose: () => void; children: ReactNode }) {
  return (
    <div className="modal-header">
      <h3 id={titleId} className="modal-title-with-icon">
        <Icon size={16} aria-hidden />
        {children}
      </h3>
      <button type="button" className="icon-btn" title={closeLabel} aria-label={closeLabel} onClick={onClose}>
        <X size={15} aria-hidden />
      </button>
    </div>
  );
}
