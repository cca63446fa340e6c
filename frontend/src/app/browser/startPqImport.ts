import { invoke } from "../../host/adapter";
import { errorText } from "../../host/errorText";
import type { PqHousekeepingSettings } from "../../pq/pqSettings";
import type { ToastKind } from "../../ui/toast/useToast";

interface StartOptions {
  hasActiveDb: boolean;
  noActiveDbText: string;
  showToast: (kind: ToastKind, text: string) => void;
  /** The browser view: the run waits there for the sign-in and shows its stages. */
  showBrowser: () => void;
}

/** Starts a pocket-query run with the dialog's settings; the back end stores them in the open collection. */
export async function startPqImport(settings: PqHousekeepingSettings, o: StartOptions): Promise<void> {
  if (!o.hasActiveDb) {
    o.showToast("error", o.noActiveDbText);
    return;
  }
  o.showBrowser();
  try {
    await invoke("gc_browser_start_pq_import", { settings });
  } catch (e) {
    o.showToast("error", errorText(e));
  }
}
