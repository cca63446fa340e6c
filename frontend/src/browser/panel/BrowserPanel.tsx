import { useMemo, useRef } from "react";
import { Globe } from "lucide-react";
import {
  activeTabOf,
  type BrowserNotice,
  type BrowserProgress,
  type LabsImportStatus,
  type PgcImportStatus,
  type PqImportStatus,
  type TabSummary,
} from "../../domain/browserRecords";
import { useTexts } from "../../ui/context/TextsContext";
import { BrowserNoticeBar } from "./BrowserNoticeBar";
import { BrowserTabBar } from "./BrowserTabBar";
import { BrowserToolbar } from "./BrowserToolbar";
import { ImportBannerList } from "./ImportBannerList";
import { anyImportActive } from "./importBanners";
import { useBrowserLayoutSync } from "./useBrowserLayoutSync";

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
export function BrowserPanel(props: BrowserPanelProps) {
  const { overlayOpen, notice, pgcImportStatus, labsImportStatus, pqImportStatus } = props;
  const t = useTexts();
  const chromeRef = useRef<HTMLDivElement>(null);
  const activeTab = activeTabOf(props.tabs, props.activeTabId);
  const statuses = useMemo(
    () => ({ pq: pqImportStatus, labs: labsImportStatus, pgc: pgcImportStatus }),
    [pqImportStatus, labsImportStatus, pgcImportStatus],
  );
  const onCancel = { pq: props.onCancelPqImport, labs: props.onCancelLabsImport, pgc: props.onCancelPgcImport };

  useBrowserLayoutSync({
    chromeRef,
    overlayOpen,
    noticeId: notice?.id ?? null,
    pgcActive: !!pgcImportStatus?.active,
    labsActive: !!labsImportStatus?.active,
    pqActive: !!pqImportStatus?.active,
    onErrorNotice: props.onErrorNotice,
  });

  const busy = props.progress !== null || anyImportActive(statuses);
  return (
    <div className="browser-panel" id="browser-panel">
      <div className="browser-chrome" id="browser-chrome" ref={chromeRef}>
        <BrowserTabBar
          tabs={props.tabs}
          activeTab={activeTab}
          onNewTab={props.onNewTab}
          onSelectTab={props.onSelectTab}
          onCloseTab={props.onCloseTab}
        />
        <BrowserToolbar
          activeTab={activeTab}
          activeDbName={props.activeDbName}
          progress={props.progress}
          quickAddSuccess={props.quickAddSuccess}
          onQuickAdd={props.onQuickAdd}
          onErrorNotice={props.onErrorNotice}
        />
        <div className={`browser-progress-bar${busy ? " is-running" : ""}`} aria-hidden />
        <ImportBannerList statuses={statuses} onCancel={onCancel} />
        {notice && <BrowserNoticeBar notice={notice} onDismiss={props.onDismissNotice} />}
      </div>
      <div className="browser-viewport" id="browser-viewport">
        <Globe size={40} className="browser-viewport-icon" aria-hidden />
        <span className="browser-viewport-text">{overlayOpen ? t.browserPausedOverlay : t.browserLoadingText}</span>
      </div>
    </div>
  );
}
