import { errorText } from "../host/errorText";
import type { UiTextTable } from "../i18n/uiTexts";

/** Copies GC codes joined by ", " and toasts the count; true when the clipboard took them. */
export async function copyGcCodes(codes: string[], t: UiTextTable, onToast: (kind: "success" | "error", text: string) => void): Promise<boolean> {
  try {
    if (!navigator.clipboard) throw t.importCodesClipboardHint;
    await navigator.clipboard.writeText(codes.join(", "));
    onToast("success", t.toastCodesCopied(codes.length));
    return true;
  } catch (e) {
    onToast("error", errorText(e));
    return false;
  }
}
