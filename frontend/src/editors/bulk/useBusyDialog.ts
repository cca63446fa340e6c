import { useEffect, useRef, useState } from "react";
import { useEscapeKey } from "../../app/keys/useEscapeKey";

/**
 * The life of a dialog that runs one command: `onOpen` resets its choices on
 * each opening (not when its lists change while it is open); while the
 * command runs, Escape, the backdrop and the close buttons do nothing.
 */
export function useBusyDialog(open: boolean, onClose: () => void, onOpen: () => void) {
  const [busy, setBusy] = useState(false);
  const reset = useRef(onOpen);
  reset.current = onOpen;
  useEffect(() => {
    if (!open) return;
    reset.current();
    setBusy(false);
  }, [open]);
  const close = () => {
    if (!busy) onClose();
  };
  useEscapeKey(open, close);
  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    try {
      await work();
    } finally {
      setBusy(false);
    }
  };
  return { busy, close, run };
}
