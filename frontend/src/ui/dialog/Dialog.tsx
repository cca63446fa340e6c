import { useEffect, useRef, useState, type CSSProperties, type HTMLAttributes, type ReactNode } from "react";
import { useOverlay } from "../overlay/overlayStore";
import { OVERLAY_ROOT } from "../overlay/nativeCover";
import { DialogFrameContext } from "./DialogFrameContext";
import { insideAnyDialog, isTopDialog, pushDialog, removeDialog } from "./dialogStack";
import { initialFocusIn, tabbablesIn } from "./focusables";

type DataAttributes = { [name: `data-${string}`]: string | undefined };

export interface DialogProps {
  /** The card's classes ("modal-card …"). */
  className: string;
  /** The id of the heading that names the dialog. */
  titleId: string;
  id?: string;
  backdropId?: string;
  backdropClassName?: string;
  backdropProps?: DataAttributes;
  cardProps?: DataAttributes & Pick<HTMLAttributes<HTMLDivElement>, "aria-busy" | "aria-describedby">;
  style?: CSSProperties;
  /** While true, Escape, the backdrop and the close button do nothing: a run must end before the dialog goes. */
  busy?: boolean;
  /** Closes the dialog; absent for one that only its run takes away (a progress overlay). */
  onClose?: () => void;
  /** What Escape does instead of closing (going back a page); refused while busy like closing. */
  onEscape?: () => void;
  /** A press on the dimmed page closes (default). */
  closeOnBackdrop?: boolean;
  children: ReactNode;
}

/**
 * The one frame of every dialog: the dimmed backdrop, the modal card, Escape and
 * backdrop closing, a busy lock that refuses closing, and the focus: moved into
 * the dialog when it opens, kept there while it is the newest dialog, handed
 * back to where it was when it closes. Mount it only while the dialog is open.
 */
export function Dialog(props: DialogProps) {
  const { busy = false, closeOnBackdrop = true } = props;
  const cardRef = useRef<HTMLDivElement>(null);
  // Taken during the first render, before any child could move the focus.
  const [opener] = useState(() => (typeof document !== "undefined" ? (document.activeElement as HTMLElement | null) : null));
  const latest = useRef(props);
  latest.current = props;
  useOverlay();

  const requestClose = () => {
    if (!latest.current.busy) latest.current.onClose?.();
  };

  useEffect(() => {
    const card = cardRef.current;
    if (!card) return;
    pushDialog(card);
    if (!card.contains(document.activeElement)) (initialFocusIn(card) ?? card).focus();

    const onKey = (e: KeyboardEvent) => {
      if (!isTopDialog(card)) return;
      if (e.key === "Escape") {
        e.preventDefault();
        const p = latest.current;
        if (p.busy) return;
        if (p.onEscape) p.onEscape();
        else p.onClose?.();
      } else if (e.key === "Tab") {
        keepTabInside(card, e);
      }
    };
    const onFocusIn = (e: FocusEvent) => {
      if (isTopDialog(card) && !insideAnyDialog(e.target as Node | null)) (initialFocusIn(card) ?? card).focus();
    };
    window.addEventListener("keydown", onKey);
    document.addEventListener("focusin", onFocusIn);
    return () => {
      window.removeEventListener("keydown", onKey);
      document.removeEventListener("focusin", onFocusIn);
      removeDialog(card);
      const active = document.activeElement;
      const focusLeftWithUs = active === null || active === document.body || card.contains(active);
      if (opener && opener.isConnected && focusLeftWithUs) opener.focus();
    };
  }, [opener]);

  return (
    <div
      className={props.backdropClassName ? `modal-backdrop ${props.backdropClassName}` : "modal-backdrop"}
      id={props.backdropId}
      {...OVERLAY_ROOT}
      {...props.backdropProps}
      onMouseDown={(e) => {
        if (e.target === e.currentTarget && closeOnBackdrop) requestClose();
      }}
    >
      <div
        ref={cardRef}
        className={props.className}
        id={props.id}
        role="dialog"
        aria-modal="true"
        aria-labelledby={props.titleId}
        tabIndex={-1}
        style={props.style}
        {...props.cardProps}
      >
        <DialogFrameContext.Provider value={{ busy, requestClose }}>{props.children}</DialogFrameContext.Provider>
      </div>
    </div>
  );
}

/** Tab from the last control goes to the first, Shift+Tab from the first to the last: never out of the card. */
function keepTabInside(card: HTMLElement, e: KeyboardEvent) {
  const tabbables = tabbablesIn(card);
  if (tabbables.length === 0) {
    e.preventDefault();
    card.focus();
    return;
  }
  const first = tabbables[0];
  const last = tabbables[tabbables.length - 1];
  const active = document.activeElement as HTMLElement | null;
  const inside = active !== null && active !== card && card.contains(active);
  if (e.shiftKey && (!inside || active === first)) {
    e.preventDefault();
    last.focus();
  } else if (!e.shiftKey && (!inside || active === last)) {
    e.preventDefault();
    first.focus();
  }
}
