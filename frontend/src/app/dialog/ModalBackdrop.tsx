import type { ReactNode } from "react";

/** The dimmed page behind a dialog; a press on it, not on the card, calls `onPress`. */
export function ModalBackdrop({ id, onPress, children }: { id: string; onPress: () => void; children: ReactNode }) {
  return (
    <div
      className="modal-backdrop"
      id={id}
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onPress();
      }}
    >
      {children}
    </div>
  );
}
