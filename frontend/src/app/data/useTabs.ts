import { useCallback, useRef, useState } from "react";
import type { TabId } from "../topbar/tabs";

/** The active tab, the closable statistics tab and the tabs kept mounted after their first visit. */
export function useTabs() {
  const [activeTab, setActiveTab] = useState<TabId>("caches");
  const [statsTabOpen, setStatsTabOpen] = useState(false);
  const [databasesMounted, setDatabasesMounted] = useState(false);
  const [macrosMounted, setMacrosMounted] = useState(false);
  const activeTabRef = useRef(activeTab);
  activeTabRef.current = activeTab;

  const selectTab = useCallback((tab: TabId) => {
    setActiveTab(tab);
    if (tab === "databases") setDatabasesMounted(true);
    if (tab === "macros") setMacrosMounted(true);
    if (tab === "stats") setStatsTabOpen(true);
  }, []);

  const closeStatsTab = useCallback(() => {
    setStatsTabOpen(false);
    setActiveTab((tab) => (tab === "stats" ? "caches" : tab));
  }, []);

  const showCaches = useCallback(() => selectTab("caches"), [selectTab]);

  return { activeTab, activeTabRef, selectTab, showCaches, statsTabOpen, closeStatsTab, databasesMounted, macrosMounted };
}
