import { createContext, useContext } from "react";

export interface DialogFrame {
  busy: boolean;
  /** Closes the dialog unless it is busy. */
  requestClose: () => void;
}

export const DialogFrameContext = createContext<DialogFrame>({ busy: false, requestClose: () => {} });

/** The frame around the calling part of a dialog: its busy lock and its guarded close. */
export const useDialogFrame = () => useContext(DialogFrameContext);
