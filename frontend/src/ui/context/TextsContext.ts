import { createContext, useContext } from "react";
import { uiTexts, type UiLanguage, type UiTextTable } from "../../i18n/uiTexts";

export interface Texts {
  lang: UiLanguage;
  t: UiTextTable;
}

// Outside a provider (a part rendered alone in a test) the German texts.
export const TextsContext = createContext<Texts>({ lang: "de", t: uiTexts.de });

/** The interface's texts in the chosen language. */
export const useTexts = (): UiTextTable => useContext(TextsContext).t;

/** The chosen interface language. */
export const useLanguage = (): UiLanguage => useContext(TextsContext).lang;
