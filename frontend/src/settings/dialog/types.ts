import type { AppSettings } from "../../domain/appSettings";
import type { UiTextTable } from "../../i18n/uiTexts";

/** What every part of the settings dialog receives. */
export interface SettingsPartProps {
  settings: AppSettings;
  t: UiTextTable;
  onChange: (settings: AppSettings) => void;
}
