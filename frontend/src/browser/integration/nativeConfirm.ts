import { message } from "../../host/adapter";
import type { UiTextTable } from "../../i18n/uiTexts";

export interface Confirmation {
  title: string;
  text: string;
  okLabel: string;
}

/**
 * The browser's questions: a native message of kind info with OK and
 * "Abbrechen"; answers whether OK was chosen. A dialog that fails to open
 * counts as cancelled.
 */
export function nativeConfirm(c: Confirmation, t: UiTextTable): Promise<boolean> {
  return message(c.text, { title: c.title, kind: "info", buttons: "OkCancel", okLabel: c.okLabel, cancelLabel: t.cancel }).catch(() => false);
}
