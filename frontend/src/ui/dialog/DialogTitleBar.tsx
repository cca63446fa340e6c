import type { ReactNode } from "react";
import { X, type LucideIcon } from "lucide-react";
import { useDialogFrame } from "./DialogFrameContext";

interface Props {
  titleId: string;
  icon?: LucideIcon;
  iconSize?: number;
  iconClassName?: string;
  closeLabel: string;
  closeId?: string;
  closeIconSize?: number;
  /** Without it the frame's guarded close; the button is disabled while the dialog is busy. */
  onClose?: () => void;
  children: ReactNode;
}

/** A dialog's header: icon and title (the dialog is labelled by `titleId`) and the close button. */
export function DialogTitleBar({ titleId, icon: Icon, iconSize = 16, iconClassName, closeLabel, closeId, closeIconSize = 15, onClose, children }: Props) {
  const frame = useDialogFrame();
  return (
    <div className="modal-header">
      <h3 id={titleId} className={Icon ? "modal-title-with-icon" : undefined}>
        {Icon && <Icon size={iconSize} className={iconClassName} aria-hidden />}
        {children}
      </h3>
      <button type="button" className="icon-btn" id={closeId} title={closeLabel} aria-label={closeLabel} disabled={frame.busy} onClick={onClose ?? frame.requestClose}>
        <X size={closeIconSize} aria-hidden />
      </button>
    </div>
  );
}
