import { useCallback, useEffect, useMemo, useState } from "react";
import { uiTexts } from "../i18n/uiTexts";
import { useSettings } from "../settings/useSettings";
import { SettingsDialog } from "../settings/dialog/SettingsDialog";
import { CreateDatabaseDialog, RenameDatabaseDialog } from "../dbmanager/DatabaseDialogs";
import { DatabasesTab } from "../dbmanager/DatabasesTab";
import { useDatabaseActions } from "../dbmanager/useDatabaseActions";
import { useCollectionData } from "./data/useCollectionData";
import { useMatchSet } from "./data/useMatchSet";
import { useSavedFilters } from "./data/useSavedFilters";
import { useShellEvents } from "./data/useShellEvents";
import { useTabs } from "./data/useTabs";
import { useOnActivePathChange, useWorkspaceState } from "./data/useWorkspaceState";
import { DropOverlay } from "./DropOverlay";
import { applyMatchSets, applyShellMapArea, countShellFilters, defaultShellFilter, descriptionMatchGroups, logMatchGroups, shellMapArea } from "./filter/shellFilter";
import { useMapHost } from "./map/useMapHost";
import { MapView } from "../map/MapView";
import { useGpxImport } from "./import/useGpxImport";
import { useProfileOffer } from "./profile/useProfileOffer";
import { useWindowGuards } from "./keys/useWindowGuards";
import { CachesTab } from "./tabs/CachesTab";
import { TabArea } from "./tabs/TabArea";
import { ToastView } from "./toast/ToastView";
import { useToast } from "./toast/useToast";
import { TopBar } from "./topbar/TopBar";
import { MacroUiDialog } from "../macros/popup/MacroUiDialog";
import { useMacroUiRequests } from "../macros/popup/useMacroUiRequests";
import { ElevationDialog } from "../elevation/ElevationDialog";
import { MysteryCalculatorDialog } from "../calculator/MysteryCalculatorDialog";
import { UpdateDialog } from "../update/UpdateDialog";
import type { ElevationFetchResult } from "../elevation/elevationModel";

/** The main window: owns every piece of state more than one view needs and does all reloading. */
export function AppShell() {
  const { toast, showToast, dismissToast } = useToast();
  const { settings, updateInfo, setUpdateInfo, handleSettingsChange } = useSettings({ onSaveError: (text) => showToast("error", text) });
  const t = uiTexts[settings.language];
  const data = useCollectionData(showToast);
  const { dbStatus, caches } = data;
  const workspace = useWorkspaceState(caches);
  const { savedFilters } = useSavedFilters();
  const tabs = useTabs();
  const [dragOver, setDragOver] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [dbMenuOpen, setDbMenuOpen] = useState(false);
  const [exportMenuOpen, setExportMenuOpen] = useState(false);
  const [importMenuOpen, setImportMenuOpen] = useState(false);
  const [elevationOpen, setElevationOpen] = useState(false);

  const closeDbMenu = useCallback(() => setDbMenuOpen(false), []);
  const closeMenus = useCallback(() => {
    setDbMenuOpen(false);
    setExportMenuOpen(false);
    setImportMenuOpen(false);
  }, []);

  const gpxImport = useGpxImport({
    t,
    dbStatus,
    setDbStatus: data.setDbStatus,
    setCaches: data.setCaches,
    showToast,
    closeMenus,
    onSwitchToCaches: tabs.showCaches,
  });

  useShellEvents({
    onDragDrop: (p) => {
      if (p.type === "enter") setDragOver(true);
      else if (p.type === "leave") setDragOver(false);
      else if (p.type === "drop") {
        setDragOver(false);
        if (p.paths.length > 0) void gpxImport.handleDroppedFiles(p.paths);
      }
    },
    onShowBrowser: () => tabs.selectTab("geocaching"),
  });
  const showError = useCallback((text: string) => showToast("error", text), [showToast]);
  const macroUi = useMacroUiRequests(showError);
  // The offer dialog of the browser integration is still to come; it takes
  // profileOffer, applyProfileOffer and declineProfileOffer from this hook.
  useProfileOffer({ settings, t, onSettingsChange: handleSettingsChange, showToast });

  const { refreshAll } = data;
  useEffect(() => {
    void refreshAll();
  }, [refreshAll]);

  useOnActivePathChange(dbStatus.activePath, workspace.resetForCollection);

  useWindowGuards({ macrosActive: tabs.activeTab === "macros", onShowCaches: tabs.showCaches });

  const descriptionKey = useMemo(() => JSON.stringify(descriptionMatchGroups(workspace.filter)), [workspace.filter]);
  const logKey = useMemo(() => JSON.stringify(logMatchGroups(workspace.filter)), [workspace.filter]);
  const descriptionMatches = useMatchSet("match_description_rules", descriptionKey, dbStatus.activePath, caches, (text) => showToast("error", text));
  const logMatches = useMatchSet("match_log_filter", logKey, dbStatus.activePath, caches, (text) => showToast("error", text));
  const filteredCaches = useMemo(
    () => applyShellMapArea(applyMatchSets(caches, descriptionMatches, logMatches), workspace.filter),
    [caches, descriptionMatches, logMatches, workspace.filter],
  );
  const { homeLat, homeLon } = settings;
  const homeCoords = useMemo(() => (homeLat !== null && homeLon !== null ? { lat: homeLat, lon: homeLon } : null), [homeLat, homeLon]);
  const activeFilterCount = useMemo(() => countShellFilters(workspace.filter), [workspace.filter]);
  const isFiltered = workspace.searchText.trim() !== "" || activeFilterCount > 0;
  const checkedSet = useMemo(() => new Set(workspace.checkedCodes), [workspace.checkedCodes]);
  const exportCaches = useMemo(
    () => (checkedSet.size > 0 ? caches.filter((c) => checkedSet.has(c.gcCode)) : filteredCaches),
    [caches, checkedSet, filteredCaches],
  );

  const [calculatorOpen, setCalculatorOpen] = useState(false);
  const openCalculator = useCallback(() => {
    closeMenus();
    setCalculatorOpen(true);
  }, [closeMenus]);
  const selectedCache = useMemo(
    () => (workspace.selectedCode ? (caches.find((c) => c.gcCode === workspace.selectedCode) ?? null) : null),
    [caches, workspace.selectedCode],
  );

  const { reloadList } = data;
  const openElevationDialog = useCallback(() => {
    closeMenus();
    setElevationOpen(true);
  }, [closeMenus]);
  const onElevationsCompleted = useCallback(
    async (r: ElevationFetchResult) => {
      await reloadList();
      showToast("success", t.toastElevationsUpdated(r.updated));
    },
    [reloadList, showToast, t],
  );

  const db = useDatabaseActions({ t, setDbStatus: data.setDbStatus, setCaches: data.setCaches, showToast, closeDbMenu });

  const mapArea = useMemo(() => shellMapArea(workspace.filter), [workspace.filter]);
  const { setFilter, setActivePresetId, setSearchText } = workspace;
  const setMapArea = useCallback(
    (area: typeof mapArea) => {
      setFilter((f) => ({ ...f, mapArea: area }));
      setActivePresetId("");
    },
    [setFilter, setActivePresetId],
  );
  const resetFilters = useCallback(() => {
    setSearchText("");
    setFilter(defaultShellFilter());
    setActivePresetId("");
  }, [setSearchText, setFilter, setActivePresetId]);
  const map = useMapHost({
    dbStatus,
    caches,
    filteredCaches,
    isFiltered,
    activeFilterCount,
    selectedCode: workspace.selectedCode,
    focus: workspace.focus,
    homeCoords,
    mapArea,
    mapViewStateRef: workspace.mapViewStateRef,
    settings,
    t,
    activeTab: tabs.activeTab,
    selectTab: tabs.selectTab,
    setSelectedCode: workspace.setSelectedCode,
    setScrollToCode: workspace.setScrollToCode,
    setFocus: workspace.setFocus,
    setMapArea,
    resetFilters,
    openFilter: tabs.showCaches,
    createDb: db.openCreateDialog,
    openDb: db.openDatabaseFile,
    importGpx: gpxImport.handleImportGpx,
    showToast,
  });
  const { mapDetached } = map;

  return (
    <div className="app-shell">
      <TopBar
        activeTab={tabs.activeTab}
        statsTabOpen={tabs.statsTabOpen}
        mapDetached={mapDetached}
        dbStatus={dbStatus}
        filteredCount={filteredCaches.length}
        exportCount={exportCaches.length}
        hasSelection={checkedSet.size > 0}
        isFiltered={isFiltered}
        importing={gpxImport.importing}
        exporting={false}
        dbMenuOpen={dbMenuOpen}
        exportMenuOpen={exportMenuOpen}
        importMenuOpen={importMenuOpen}
        t={t}
        onSelectTab={tabs.selectTab}
        onCloseStatsTab={tabs.closeStatsTab}
        onSetDbMenuOpen={setDbMenuOpen}
        onSetExportMenuOpen={setExportMenuOpen}
        onSetImportMenuOpen={setImportMenuOpen}
        onCreateDb={db.openCreateDialog}
        onOpenDbDialog={db.openDatabaseFile}
        onSwitchDb={db.switchDatabase}
        onImportGpx={gpxImport.handleImportGpx}
        onOpenSettings={() => setSettingsOpen(true)}
        onFetchElevations={openElevationDialog}
        onOpenCalculator={openCalculator}
      />
      <TabArea
        activeTab={tabs.activeTab}
        mapDetached={mapDetached}
        statsTabOpen={tabs.statsTabOpen}
        databasesMounted={tabs.databasesMounted}
        macrosMounted={tabs.macrosMounted}
        t={t}
        caches={
          <CachesTab
            dbStatus={dbStatus}
            caches={caches}
            filteredCaches={filteredCaches}
            search={workspace.searchText}
            activeFilterCount={activeFilterCount}
            savedFilters={savedFilters}
            activePresetId={workspace.activePresetId}
            scrollToCode={workspace.scrollToCode}
            persistedStateRef={workspace.tableViewStateRef}
            refPoint={homeCoords}
            lang={settings.language}
            loading={data.loading}
            importing={gpxImport.importing}
            selectedCode={workspace.selectedCode}
            checkedGcCodes={workspace.checkedCodes}
            t={t}
            onSearchChange={workspace.setSearchText}
            onSelectCode={workspace.setSelectedCode}
            onClearScrollTo={() => workspace.setScrollToCode(null)}
            onTableViewChange={(order) => (workspace.tableViewOrderRef.current = order)}
            onCheckedCodesChange={workspace.setCheckedCodes}
          />
        }
        map={<MapView {...map.mapProps} />}
        onFocusDetachedMap={map.bringForward}
        onDockMap={map.dock}
        databases={
          <DatabasesTab
            dbStatus={dbStatus}
            caches={caches}
            importing={gpxImport.importing}
            t={t}
            onCreateDb={db.openCreateDialog}
            onOpenDb={db.openDatabaseFile}
            onSwitchDb={db.switchDatabase}
            onRenameDb={db.openRenameDialog}
            onBackupDb={db.backupDatabase}
            onDeleteDb={db.deleteDatabase}
            onRemoveRecent={db.removeRecentDatabase}
            onImportGpx={gpxImport.handleImportGpx}
          />
        }
      />
      <SettingsDialog open={settingsOpen} settings={settings} t={t} onChange={handleSettingsChange} onClose={() => setSettingsOpen(false)} />
      <MysteryCalculatorDialog
        open={calculatorOpen}
        selectedCache={selectedCache}
        homeCoords={homeCoords}
        hasActiveDb={dbStatus.activePath !== null}
        lang={settings.language}
        t={t}
        onWaypointsChanged={() => void refreshAll()}
        onToast={showToast}
        onClose={() => setCalculatorOpen(false)}
      />
      <ElevationDialog
        open={elevationOpen}
        allCaches={caches}
        filteredCaches={filteredCaches}
        selectedGcCodes={workspace.checkedCodes}
        t={t}
        onCompleted={onElevationsCompleted}
        onClose={() => setElevationOpen(false)}
      />
      <UpdateDialog updateInfo={updateInfo} t={t} onClose={() => setUpdateInfo(null)} />
      <CreateDatabaseDialog dialog={db.createDialog} databasesDir={dbStatus.databasesDir} t={t} />
      <RenameDatabaseDialog dialog={db.renameDialog} t={t} />
      <DropOverlay visible={dragOver} activeName={dbStatus.activePath !== null ? (dbStatus.activeName ?? "") : null} t={t} />
      <MacroUiDialog request={macroUi.current} t={t} onRespond={macroUi.respond} />
      <ToastView toast={toast} onDismiss={dismissToast} />
    </div>
  );
}
