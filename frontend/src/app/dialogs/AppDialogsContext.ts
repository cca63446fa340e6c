import { createContext, useContext, type Dispatch, type SetStateAction } from "react";
import type { AppDialog, AppMenu } from "./appDialog";

export interface AppDialogs {
  dialog: AppDialog | null;
  /** Opens a dialog in place of any other, closing the menus. */
  openDialog: (dialog: AppDialog) => void;
  closeDialog: () => void;
  menu: AppMenu | null;
  /** Opens one menu (closing the others), or none. */
  setMenu: Dispatch<SetStateAction<AppMenu | null>>;
}

export const AppDialogsContext = createContext<AppDialogs>({
  dialog: null,
  openDialog: () => {},
  closeDialog: () => {},
  menu: null,
  setMenu: () => {},
});

/** The main window's open dialog and menu, and how to ask for another. */
export const useAppDialogs = () => useContext(AppDialogsContext);
