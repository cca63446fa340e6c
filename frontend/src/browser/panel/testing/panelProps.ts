import { vi } from "vitest";
import type { TabSummary } from "../../../domain/browserRecords";
import type { BrowserPanelProps } from "../BrowserPanel";

export function tab(id: number, over: Partial<TabSummary> = {}): TabSummary {
  return { id, url: `https://www.geocaching.com/play/${id}`, title: `Seite ${id}`, loading: false, hasGpxDownload: false, quickAddKind: null, gcCode: null, ...over };
}

/** Properties of a panel on tab 1 of the geocaching website, collection "Meine", nothing running. */
export function panelProps(over: Partial<BrowserPanelProps> = {}): BrowserPanelProps {
  return {
    overlayOpen: false,
    activeDbName: "Meine",
    tabs: [tab(1)],
    activeTabId: 1,
    quickAddSuccess: null,
    progress: null,
    pgcImportStatus: null,
    labsImportStatus: null,
    pqImportStatus: null,
    notice: null,
    onNewTab: vi.fn(),
    onSelectTab: vi.fn(),
    onCloseTab: vi.fn(),
    onQuickAdd: vi.fn(),
    onCancelPgcImport: vi.fn(),
    onCancelLabsImport: vi.fn(),
    onCancelPqImport: vi.fn(),
    onDismissNotice: vi.fn(),
    onErrorNotice: vi.fn(),
    ...over,
  };
}
