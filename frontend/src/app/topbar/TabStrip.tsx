import { ChartColumn, CodeXml, Database, ExternalLink, Globe, Map as MapIcon, Table2, X, type LucideIcon } from "lucide-react";
import type { TabId } from "./tabs";
import { useTexts } from "../../ui/context/TextsContext";

interface Props {
  activeTab: TabId;
  statsTabOpen: boolean;
  mapDetached: boolean;
  cacheCount: number;
  filteredCount: number;
  isFiltered: boolean;
  onSelectTab: (tab: TabId) => void;
  onCloseStatsTab: () => void;
}

function TabLabel({ icon: Icon, label }: { icon: LucideIcon; label: string }) {
  return (
    <>
      <Icon size={14} aria-hidden />
      <span className="tab-label">{label}</span>
    </>
  );
}

export function TabStrip({ activeTab, statsTabOpen, mapDetached, cacheCount, filteredCount, isFiltered, onSelectTab, onCloseStatsTab }: Props) {
  const t = useTexts();
  const tabClass = (tab: TabId, extra = "") => `tab-btn${extra}${activeTab === tab ? " active" : ""}`;
  const simple = (tab: TabId, icon: LucideIcon, label: string) => (
    <button type="button" id={`tab-${tab}`} className={tabClass(tab)} title={label} onClick={() => onSelectTab(tab)}>
      <TabLabel icon={icon} label={label} />
    </button>
  );
  return (
    <nav className="tab-strip" aria-label={t.navLabel}>
      <button type="button" id="tab-caches" className={tabClass("caches")} title={t.tabCaches} onClick={() => onSelectTab("caches")}>
        <TabLabel icon={Table2} label={t.tabCaches} />
        <span className="tab-count">{cacheCount}</span>
      </button>
      <button
        type="button"
        id="tab-map"
        className={tabClass("map")}
        title={mapDetached ? t.mapDetachedBadgeTitle : t.tabMap}
        onClick={() => onSelectTab("map")}
      >
        <TabLabel icon={MapIcon} label={t.tabMap} />
        {mapDetached && <ExternalLink size={11} className="tab-detached-icon" aria-hidden />}
        {isFiltered && <span className="tab-count">{filteredCount}</span>}
      </button>
      {simple("databases", Database, t.tabDatabases)}
      {simple("geocaching", Globe, t.tabGeocaching)}
      {simple("macros", CodeXml, t.tabMacros)}
      {statsTabOpen && (
        <div id="tab-stats" className={tabClass("stats", " tab-btn-closable")}>
          <button type="button" className="tab-btn-main" title={t.tabStats} onClick={() => onSelectTab("stats")}>
            <TabLabel icon={ChartColumn} label={t.tabStats} />
          </button>
          <button
            type="button"
            className="tab-close-btn"
            title={t.tabStatsCloseTitle}
            aria-label={t.tabStatsCloseTitle}
            onClick={(e) => {
              e.stopPropagation();
              onCloseStatsTab();
            }}
          >
            <X size={12} aria-hidden />
          </button>
        </div>
      )}
    </nav>
  );
}
