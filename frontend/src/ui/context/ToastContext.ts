import { createContext, useContext } from "react";
import type { ToastKind } from "../toast/useToast";

export type ShowToast = (kind: ToastKind, text: string) => void;

export const ToastContext = createContext<ShowToast>(() => {});

/** Shows a short message at the window's foot. */
export const useShowToast = (): ShowToast => useContext(ToastContext);
