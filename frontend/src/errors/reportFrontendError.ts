import { invoke } from "../host/adapter";

export type FrontendErrorSource =
  | "window.error"
  | "window.unhandledrejection"
  | "console.error"
  | "react.error_boundary"
  | "ui.toast";

/** Sends one report to the back end's error log. Never throws, never waits. */
export function reportFrontendError(
  source: FrontendErrorSource,
  message: string | null | undefined,
  details?: string | null,
): void {
  try {
    const text = (message ?? "").trim();
    if (!text) return;
    const detailText = details && details.trim() ? details : null;
    invoke("log_frontend_error", { source, message: text, details: detailText }).catch(() => undefined);
  } catch {
    /* reporting must never disturb the interface */
  }
}
