import type { ReactNode } from "react";
import type { UiLanguage } from "../../i18n/uiTexts";
import type { DbStatus } from "../../domain/dbStatus";
import { DbStatusContext } from "./DbStatusContext";
import { TextsProvider } from "./TextsProvider";
import { ToastContext, type ShowToast } from "./ToastContext";

/** What every part of the window may need: texts and language, the toast, the database status. */
export function AppContextProvider({ lang, showToast, dbStatus, children }: { lang: UiLanguage; showToast: ShowToast; dbStatus: DbStatus; children: ReactNode }) {
  return (
    <TextsProvider lang={lang}>
      <ToastContext.Provider value={showToast}>
        <DbStatusContext.Provider value={dbStatus}>{children}</DbStatusContext.Provider>
      </ToastContext.Provider>
    </TextsProvider>
  );
}
