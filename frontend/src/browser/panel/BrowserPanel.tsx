import type {
  BrowserNotice,
  BrowserProgress,
  LabsImportStatus,
  PgcImportStatus,
  PqImportStatus,
  TabSummary,
} from "../../domain/browserRecords";

export interface BrowserPanelProps {
  overlayOpen: boolean;
  activeDbName: string | null;
  tabs: TabSummary[];
  activeTabId: number | null;
  quickAddSuccess: string | null;
  progress: BrowserProgress | null;
  pgcImportStatus: PgcImportStatus | null;
  labsImportStatus: LabsImportStatus | null;
  pqImportStatus: PqImportStatus | null;
  notice: BrowserNotice | null;
  onNewTab: () => void;
  onSelectTab: (tabId: number) => void;
  onCloseTab: (tabId: number) => void;
  onQuickAdd: () => void;
  onCancelPgcImport: () => void;
  onCancelLabsImport: () => void;
  onCancelPqImport: () => void;
  onDismissNotice: () => void;
  onErrorNotice: (text: string) => void;
}

/** The main view "Webbrowser": a chrome above the place where the back end lays the active tab. */
export function BrowserPanel(_props: BrowserPanelProps) {
  return <div className="browser-panel" />;
}
