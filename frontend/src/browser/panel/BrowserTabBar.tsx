import type { MouseEvent } from "react";
import { ChartColumn, Globe, LoaderCircle, Plus, X } from "lucide-react";
import type { TabSummary } from "../../domain/browserRecords";
import { GEOCACHING_SITE, PROJECT_GC_SITE, hostOf, isSiteHost } from "../../domain/browserSites";
import { useTexts } from "../../ui/context/TextsContext";

interface Props {
  tabs: TabSummary[];
  /** The tab shown, already resolved (the one with the active id, else the first). */
  activeTab: TabSummary | null;
  onNewTab: () => void;
  onSelectTab: (tabId: number) => void;
  onCloseTab: (tabId: number) => void;
}

const MIDDLE_BUTTON = 1;

function TabIcon({ tab }: { tab: TabSummary }) {
  if (tab.loading) return <LoaderCircle size={13} className="spin browser-tab-icon" aria-hidden />;
  const Icon = isSiteHost(hostOf(tab.url), PROJECT_GC_SITE) ? ChartColumn : Globe;
  return <Icon size={13} className="browser-tab-icon" aria-hidden />;
}

/** The browser's tabs, then the button for a new one. */
export function BrowserTabBar({ tabs, activeTab, onNewTab, onSelectTab, onCloseTab }: Props) {
  const t = useTexts();
  const closable = tabs.length > 1;
  const closeOnMiddle = (tabId: number) => (e: MouseEvent) => {
    if (e.button !== MIDDLE_BUTTON) return;
    e.preventDefault();
    if (closable) onCloseTab(tabId);
  };
  return (
    <div className="browser-tabbar">
      <div className="browser-tab-list" role="tablist">
        {tabs.length === 0 ? (
          <div className="browser-tab is-active is-placeholder" role="tab" aria-selected="true">
            <LoaderCircle size={13} className="spin browser-tab-icon" aria-hidden />
            <span className="browser-tab-label">{GEOCACHING_SITE.name}</span>
          </div>
        ) : (
          tabs.map((tab) => {
            const active = tab.id === activeTab?.id;
            return (
              <div
                key={tab.id}
                className={`browser-tab${active ? " is-active" : ""}`}
                role="tab"
                aria-selected={active}
                tabIndex={0}
                title={tab.title || tab.url}
                data-tab-id={tab.id}
                onClick={() => onSelectTab(tab.id)}
                onKeyDown={(e) => {
                  if (e.key === "Enter" || e.key === " ") {
                    e.preventDefault();
                    onSelectTab(tab.id);
                  }
                }}
                // the middle button's press would start the page's auto-scroll; its click closes
                onMouseDown={(e) => e.button === MIDDLE_BUTTON && e.preventDefault()}
                onAuxClick={closeOnMiddle(tab.id)}
              >
                <TabIcon tab={tab} />
                <span className="browser-tab-label">{tab.title || hostOf(tab.url) || t.browserTabFallbackLabel}</span>
                {closable && (
                  <button
                    type="button"
                    className="tab-close-btn browser-tab-close"
                    title={t.browserCloseTab}
                    aria-label={t.browserCloseTab}
                    onClick={(e) => {
                      e.stopPropagation();
                      onCloseTab(tab.id);
                    }}
                  >
                    <X size={12} />
                  </button>
                )}
              </div>
            );
          })
        )}
      </div>
      <button type="button" className="icon-btn browser-new-tab" id="browser-new-tab-btn" title={t.browserNewTab} aria-label={t.browserNewTab} onClick={onNewTab}>
        <Plus size={15} />
      </button>
    </div>
  );
}
