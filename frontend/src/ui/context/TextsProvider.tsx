import { useMemo, type ReactNode } from "react";
import { uiTexts, type UiLanguage } from "../../i18n/uiTexts";
import { TextsContext } from "./TextsContext";

/** Gives the parts below the texts of `lang`. */
export function TextsProvider({ lang, children }: { lang: UiLanguage; children: ReactNode }) {
  const texts = useMemo(() => ({ lang, t: uiTexts[lang] }), [lang]);
  return <TextsContext.Provider value={texts}>{children}</TextsContext.Provider>;
}
