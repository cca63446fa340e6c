// Whether the toolbar's quick-add button may be used, and what its tooltip says.
import type { BrowserProgress, TabSummary } from "../../domain/browserRecords";
import type { UiTextTable } from "../../i18n/uiTexts";

export interface QuickAddButton {
  enabled: boolean;
  tooltip: string;
}

export function quickAddButton(
  t: UiTextTable,
  tab: TabSummary | null,
  activeDbName: string | null,
  progress: BrowserProgress | null,
): QuickAddButton {
  if (!activeDbName) return { enabled: false, tooltip: t.browserQuickAddDisabledNoDb };
  if (!tab?.hasGpxDownload) return { enabled: false, tooltip: t.browserQuickAddDisabledNoListing };
  const tooltip =
    tab.quickAddKind === "list" ? t.browserQuickAddListTooltip(activeDbName) : t.browserQuickAddTooltip(activeDbName, tab.gcCode ?? "");
  return { enabled: progress === null, tooltip };
}
