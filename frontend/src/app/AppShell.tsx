import { useCallback, useEffect, useMemo, useState } from "react";
import { uiTexts } from "../i18n/uiTexts";
import { useSettings } from "../settings/useSettings";
import { SettingsDialog } from "../settings/dialog/SettingsDialog";
import { AboutDialog } from "../about/AboutDialog";
import { HelpDialog } from "../help/HelpDialog";
import { CreateDatabaseDialog, RenameDatabaseDialog } from "../dbmanager/DatabaseDialogs";
import { DatabasesTab } from "../dbmanager/DatabasesTab";
import { useDatabaseActions } from "../dbmanager/useDatabaseActions";
import { useCollectionData } from "./data/useCollectionData";
import { useSavedFilters } from "./data/useSavedFilters";
import { useShellEvents } from "./data/useShellEvents";
import { useTabs } from "./data/useTabs";
import { useOnActivePathChange, useWorkspaceState } from "./data/useWorkspaceState";
import { DropOverlay } from "./DropOverlay";
import { useBrowserIntegration } from "../browser/integration/useBrowserIntegration";
import { BrowserPanel } from "../browser/panel/BrowserPanel";
import { useOverlayOpen } from "../ui/overlay/overlayStore";
import { useCacheActions } from "./cacheActions/useCacheActions";
import { useCacheDialogs } from "./cacheActions/useCacheDialogs";
import { CacheEditDialog } from "../editors/CacheEditDialog";
import { BulkEditDialog } from "../editors/bulk/BulkEditDialog";
import { TransferCachesDialog } from "../editors/bulk/TransferCachesDialog";
import type { TransferProgress } from "../domain/cacheActionTypes";
import { useFilterActions } from "./filter/useFilterActions";
import { useFilteredCaches } from "./filter/useFilteredCaches";
import { FilterDialog } from "../filter/dialog/FilterDialog";
import { radiusOverlayOf } from "../filter/radiusOverlay";
import { useMapHost } from "./map/useMapHost";
import { MapView } from "../map/MapView";
import { useImportExportActions } from "../transfers/useImportExportActions";
import { GpxExportDialog } from "../transfers/GpxExportDialog";
import { ImportGcCodesDialog } from "../transfers/ImportGcCodesDialog";
import { ImportSummaryDialog } from "../transfers/ImportSummaryDialog";
import { PqHousekeepingDialog } from "../pq/PqHousekeepingDialog";
import { TransferProgressDialog } from "../transfers/TransferProgressDialog";
import { ProfileOfferDialog } from "../profile/ProfileOfferDialog";
import { useProfileOffer } from "../profile/useProfileOffer";
import { useWindowGuards } from "../ui/keys/useWindowGuards";
import { CachesTab } from "./tabs/CachesTab";
import { TabArea } from "./tabs/TabArea";
import { StatisticsTab } from "../stats/StatisticsTab";
import { ToastView } from "../ui/toast/ToastView";
import { useToast } from "../ui/toast/useToast";
import { AppContextProvider } from "../ui/context/AppContextProvider";
import { AppDialogsContext } from "./dialogs/AppDialogsContext";
import { useAppDialogState } from "./dialogs/useAppDialogState";
import { AppActionsProvider } from "./actions/AppActionsProvider";
import type { CacheWorkspaceActions } from "./actions/WorkspaceActionsContext";
import { TopBar } from "./topbar/TopBar";
import { MacroUiDialog } from "../macros/popup/MacroUiDialog";
import { useMacroUiRequests } from "../macros/popup/useMacroUiRequests";
import { MacroWorkspace } from "../macros/editor/MacroWorkspace";
import { useMacroPane } from "./macros/useMacroPane";
import { ElevationDialog } from "../elevation/ElevationDialog";
import { MysteryCalculatorDialog } from "../calculator/MysteryCalculatorDialog";
import { CacheHealthDialog } from "../health/CacheHealthDialog";
import { TourPlannerDialog } from "../tour/TourPlannerDialog";
import { openingTourCodes } from "../tour/tourMath";
import { sortCaches } from "../workspace/sortCaches";
import { gcCodesOf } from "./data/gcCodes";
import { UpdateDialog } from "../update/UpdateDialog";

import type { FilterState } from "../filter/filterState";
import type { ElevationFetchResult } from "../domain/elevationRecords";

const NO_CODES: ReadonlySet<string> = new Set();

/** The main window: owns every piece of state more than one view needs and does all reloading. */
export function AppShell() {
  const { toast, showToast, dismissToast } = useToast();
  const { settings, updateInfo, setUpdateInfo, handleSettingsChange } = useSettings({ onSaveError: (text) => showToast("error", text) });
  const t = uiTexts[settings.language];
  const data = useCollectionData(showToast);
  const { dbStatus, caches } = data;
  const workspace = useWorkspaceState(caches);
  const { savedFilters, setSavedFilters } = useSavedFilters();
  const tabs = useTabs();
  const [dragOver, setDragOver] = useState(false);
  const appDialogs = useAppDialogState();
  const { dialog, openDialog, closeDialog, closeMenus } = appDialogs;

  useShellEvents({
    onDragDrop: (p) => {
      if (p.type === "enter") setDragOver(true);
      else if (p.type === "leave") setDragOver(false);
      else if (p.type === "drop") {
        setDragOver(false);
        if (p.paths.length > 0) void transfers.handleDroppedFiles(p.paths);
      }
    },
    onShowBrowser: () => tabs.selectTab("geocaching"),
  });
  const showError = useCallback((text: string) => showToast("error", text), [showToast]);
  const macroUi = useMacroUiRequests(showError);
  const profile = useProfileOffer({ settings, t, onSettingsChange: handleSettingsChange, showToast });

  const { refreshAll } = data;
  useEffect(() => {
    void refreshAll();
  }, [refreshAll]);

  useOnActivePathChange(dbStatus.activePath, workspace.resetForCollection);

  useWindowGuards({ macrosActive: tabs.activeTab === "macros", onShowCaches: tabs.showCaches });

  const { homeLat, homeLon } = settings;
  const homeCoords = useMemo(() => (homeLat !== null && homeLon !== null ? { lat: homeLat, lon: homeLon } : null), [homeLat, homeLon]);
  const view = useFilteredCaches({
    caches,
    searchText: workspace.searchText,
    filter: workspace.filter,
    homeCoords,
    activePath: dbStatus.activePath,
    onMatchFailure: (text) => showToast("error", text),
  });
  const { filteredCaches, activeFilterCount, isFiltered } = view;
  const openFilterDialog = useCallback(() => openDialog({ kind: "filter" }), [openDialog]);
  const filterActions = useFilterActions({
    t,
    savedFilters,
    setSavedFilters,
    setFilter: workspace.setFilter,
    setActivePresetId: workspace.setActivePresetId,
    setSearchText: workspace.setSearchText,
    showToast,
    openFilterDialog,
  });
  const checkedSet = useMemo(() => new Set(workspace.checkedCodes), [workspace.checkedCodes]);
  const exportCaches = useMemo(
    () => (checkedSet.size > 0 ? caches.filter((c) => checkedSet.has(c.gcCode)) : filteredCaches),
    [caches, checkedSet, filteredCaches],
  );

  const selectedCache = useMemo(
    () => (workspace.selectedCode ? (caches.find((c) => c.gcCode === workspace.selectedCode) ?? null) : null),
    [caches, workspace.selectedCode],
  );
  const showMacrosTab = useCallback(() => tabs.selectTab("macros"), [tabs.selectTab]);
  const macroPane = useMacroPane({ filteredCaches, workspace, savedFilters, showMacrosTab });
  const transfers = useImportExportActions({
    dbStatus,
    exportCaches,
    refPoint: view.refPoint,
    language: settings.language,
    t,
    tableViewRef: workspace.tableViewOrderRef,
    setDbStatus: data.setDbStatus,
    setCaches: data.setCaches,
    onSwitchToCachesTab: tabs.showCaches,
    onMacroImported: macroPane.onMacroImported,
    onCloseMenus: closeMenus,
    onOpenGpxExport: () => openDialog({ kind: "gpxExport" }),
    showToast,
  });
  const browser = useBrowserIntegration({
    dbStatus,
    listingBrowser: settings.listingBrowser,
    language: settings.language,
    setDbStatus: data.setDbStatus,
    setCaches: data.setCaches,
    setImporting: transfers.setImporting,
    setTransferProgress: transfers.setTransferProgress,
    transferModalActiveRef: transfers.transferModalActiveRef,
    setImportReport: transfers.setImportReport,
    onOpenBrowserTab: () => tabs.selectTab("geocaching"),
    showToast,
    getSortedExportGcCodes: transfers.getSortedExportGcCodes,
    exportCacheCount: exportCaches.length,
  });
  const overlayOpen = useOverlayOpen();
  // Counted only while the export dialog shows it, not on every change of the list.
  const gpxExportModalOpen = dialog?.kind === "gpxExport";
  const exportWaypointCount = useMemo(
    () => (gpxExportModalOpen ? exportCaches.reduce((n, c) => n + c.waypointCount, 0) : 0),
    [gpxExportModalOpen, exportCaches],
  );
  const closeImportReport = useCallback(() => transfers.setImportReport(null), [transfers.setImportReport]);
  const gcCodesOpen = dialog?.kind === "gcCodes";
  // Made only while the dialog that needs it is open: a new list costs the closed dialog nothing.
  const existingGcCodes = useMemo(() => (gcCodesOpen ? new Set(caches.map((c) => c.gcCode.toUpperCase())) : NO_CODES), [caches, gcCodesOpen]);

  const { reloadList } = data;
  const onElevationsCompleted = useCallback(
    async (r: ElevationFetchResult) => {
      await reloadList();
      showToast("success", t.toastElevationsUpdated(r.updated));
    },
    [reloadList, showToast, t],
  );

  const db = useDatabaseActions({ t, setDbStatus: data.setDbStatus, setCaches: data.setCaches, showToast, closeDbMenu: closeMenus,
    openCreateDialog: () => openDialog({ kind: "createDb" }),
    openRenameDialog: (target) => openDialog({ kind: "renameDb", target }),
  });

  const dialogs = useCacheDialogs(showToast, openDialog);
  const { dropPendingEditor } = dialogs;
  const closeEditor = useCallback(() => {
    dropPendingEditor();
    closeDialog();
  }, [dropPendingEditor, closeDialog]);
  const radiusOverlay = useMemo(
    () => radiusOverlayOf(workspace.filter, homeCoords, settings.language),
    [workspace.filter, homeCoords, settings.language],
  );
  const map = useMapHost({
    dbStatus,
    caches,
    filteredCaches,
    isFiltered,
    activeFilterCount,
    selectedCode: workspace.selectedCode,
    focus: workspace.focus,
    homeCoords,
    refPoint: view.refPoint,
    radiusOverlay,
    mapArea: workspace.filter.mapArea,
    mapViewStateRef: workspace.mapViewStateRef,
    settings,
    t,
    activeTab: tabs.activeTab,
    selectTab: tabs.selectTab,
    setSelectedCode: workspace.setSelectedCode,
    setScrollToCode: workspace.setScrollToCode,
    setFocus: workspace.setFocus,
    setMapArea: filterActions.setMapArea,
    resetFilters: filterActions.resetFilters,
    openFilter: openFilterDialog,
    createDb: db.openCreateDialog,
    openDb: db.openDatabaseFile,
    importGpx: transfers.handleImportGpx,
    editCache: dialogs.openEditor,
    openListing: browser.handleOpenListing,
    showToast,
  });
  const { mapDetached } = map;

  // A copy or move shows the overlay of the import and export actions, which follows the progress events while it is up.
  const { transferModalActiveRef, setTransferProgress: setOverlayProgress } = transfers;
  const setTransferProgress = useCallback(
    (progress: TransferProgress | null) => {
      transferModalActiveRef.current = progress !== null;
      setOverlayProgress(progress);
    },
    [transferModalActiveRef, setOverlayProgress],
  );
  const allGcCodes = useMemo(() => gcCodesOf(caches), [caches]);
  const filteredGcCodes = useMemo(() => gcCodesOf(filteredCaches), [filteredCaches]);
  const scopeLists = useMemo(() => ({ selected: workspace.checkedCodes, filtered: filteredGcCodes, all: allGcCodes }), [workspace.checkedCodes, filteredGcCodes, allGcCodes]);
  const cacheActions = useCacheActions({
    t,
    activePath: dbStatus.activePath,
    caches,
    filteredCaches,
    isFiltered,
    matchPending: view.matchPending,
    refreshAllOrThrow: data.refreshAllOrThrow,
    reloadStatusAndListOrThrow: data.reloadStatusAndListOrThrow,
    patchRow: data.patchRow,
    replaceRow: data.replaceRow,
    setCaches: data.setCaches,
    setSelectedCode: workspace.setSelectedCode,
    setScrollToCode: workspace.setScrollToCode,
    setCheckedCodes: workspace.setCheckedCodes,
    setFilter: workspace.setFilter,
    setTransferProgress,
    showToast,
    showCaches: tabs.showCaches,
    onSendToProjectGc: browser.handleImportProjectGcList,
  });
  const showInTable = useCallback(
    (code: string) => {
      workspace.setSelectedCode(code);
      workspace.setScrollToCode(code);
      tabs.showCaches();
    },
    [workspace.setSelectedCode, workspace.setScrollToCode, tabs.showCaches],
  );
  const applyHealthFilter = useCallback(
    (filter: FilterState) => {
      workspace.setFilter(filter);
      workspace.setActivePresetId("");
    },
    [workspace.setFilter, workspace.setActivePresetId],
  );

  const { checkedCodes, tourCodes, setTourCodes } = workspace;
  const openTourPlanner = useCallback((withCodes: string[]) => {
    const { sortField, sortDir } = workspace.tableViewOrderRef.current;
    const ordered = sortCaches(filteredCaches, sortField, sortDir, view.refPoint);
    setTourCodes(openingTourCodes(withCodes, tourCodes, ordered.map((c) => c.gcCode)));
    openDialog({ kind: "tour", filtered: ordered });
  }, [tourCodes, setTourCodes, filteredCaches, workspace.tableViewOrderRef, view.refPoint, openDialog]);

  const setHomeCoords = useCallback(
    (row: { gcCode: string; name: string; lat: number; lon: number }) => {
      handleSettingsChange({ ...settings, homeLat: row.lat, homeLon: row.lon });
      showToast("success", t.toastHomeCoordsSet(`${row.gcCode} (${row.name})`));
    },
    [handleSettingsChange, settings, showToast, t],
  );

  const workspaceActions: CacheWorkspaceActions = {
    onSearchChange: workspace.setSearchText,
    onToggleUserFlagFilter: filterActions.toggleUserFlagFilter,
    onSelectFilterPreset: filterActions.selectFilterPreset,
    onResetFilters: filterActions.resetFilters,
    onSelectCode: workspace.setSelectedCode,
    onClearScrollTo: () => workspace.setScrollToCode(null),
    onTableViewChange: (order) => (workspace.tableViewOrderRef.current = order),
    onCheckedCodesChange: workspace.setCheckedCodes,
    onToggleUserFlag: cacheActions.toggleUserFlag,
    onBulkSetUserFlag: cacheActions.bulkSetUserFlag,
    onSavePersonalNote: cacheActions.savePersonalNote,
    onDeleteCache: cacheActions.deleteCache,
    onDeleteCaches: cacheActions.deleteCaches,
    onDeleteFiltered: cacheActions.deleteFiltered,
    onClearAllUserFlags: cacheActions.clearAllUserFlags,
    onRadiusFilterFromCache: filterActions.radiusFilterFromCache,
    onSetHomeCoords: setHomeCoords,
    onOpenListing: browser.handleOpenListing,
    onImportProjectGcList: browser.handleImportProjectGcList,
    onLoadFoundLabs: browser.handleStartLabsImport,
    onShowOnMap: map.showOnMap,
    onOpenStats: () => tabs.selectTab("stats"),
    onPlanTour: openTourPlanner,
    onEditCache: (cache, tab) => void dialogs.openEditor(cache.gcCode, tab),
    onCreateCache: dialogs.openCreate,
    onOpenBulkEdit: dialogs.openBulkEdit,
    onOpenTransferCaches: () => dialogs.openTransfer(),
    onTransferCaches: dialogs.openTransfer,
  };

  return (
    <AppContextProvider lang={settings.language} showToast={showToast} dbStatus={dbStatus}>
    <AppDialogsContext.Provider value={appDialogs}>
    <AppActionsProvider database={db} transfers={transfers} workspace={workspaceActions}>
    <div className="app-shell">
      <TopBar
        activeTab={tabs.activeTab}
        statsTabOpen={tabs.statsTabOpen}
        mapDetached={mapDetached}
        filteredCount={filteredCaches.length}
        exportCount={exportCaches.length}
        hasSelection={checkedSet.size > 0}
        isFiltered={isFiltered}
        onSelectTab={tabs.selectTab}
        onCloseStatsTab={tabs.closeStatsTab}
      />
      <TabArea
        activeTab={tabs.activeTab}
        mapDetached={mapDetached}
        statsTabOpen={tabs.statsTabOpen}
        stats={
          <StatisticsTab
            dbStatus={dbStatus}
            caches={caches}
            filteredCaches={filteredCaches}
            isFiltered={isFiltered}
            labCacheFinds={settings.labCacheFinds}
            homeCoords={homeCoords}
            cacherName={settings.cacherName ?? ""}
            lang={settings.language}
            onShowInTable={showInTable}
            onBackToCaches={tabs.showCaches}
            onToast={showToast}
          />
        }
        databasesMounted={tabs.databasesMounted}
        macrosMounted={tabs.macrosMounted}
        caches={
          <CachesTab
            caches={caches}
            filteredCaches={filteredCaches}
            search={workspace.searchText}
            activeFilterCount={activeFilterCount}
            savedFilters={savedFilters}
            activePresetId={workspace.activePresetId}
            flaggedCount={view.flaggedCount}
            userFlagFilterActive={view.userFlagFilterActive}
            scrollToCode={workspace.scrollToCode}
            persistedStateRef={workspace.tableViewStateRef}
            refPoint={view.refPoint}
            loading={data.loading}
            selectedCode={workspace.selectedCode}
            checkedGcCodes={workspace.checkedCodes}
            isFiltered={isFiltered}
            filterPending={view.matchPending}
            refPointIsCustom={view.refPointIsCustom}
          />
        }
        map={<MapView {...map.mapProps} />}
        browser={
          <BrowserPanel
            overlayOpen={overlayOpen}
            activeDbName={dbStatus.activePath !== null ? (dbStatus.activeName ?? "") : null}
            tabs={browser.browserTabs}
            activeTabId={browser.activeBrowserTabId}
            quickAddSuccess={browser.browserQuickAddSuccess}
            progress={browser.browserProgress ?? (transfers.importing ? { stage: "importing", fileName: "" } : null)}
            pgcImportStatus={browser.pgcImportStatus}
            labsImportStatus={browser.labsImportStatus}
            pqImportStatus={browser.pqImportStatus}
            notice={browser.browserNotice}
            onNewTab={browser.handleBrowserNewTab}
            onSelectTab={browser.handleBrowserSelectTab}
            onCloseTab={browser.handleBrowserCloseTab}
            onQuickAdd={browser.handleBrowserQuickAdd}
            onCancelPgcImport={browser.handleCancelPgcImport}
            onCancelLabsImport={browser.handleCancelLabsImport}
            onCancelPqImport={browser.handleCancelPqImport}
            onDismissNotice={() => browser.setBrowserNotice(null)}
            onErrorNotice={browser.handleBrowserErrorNotice}
          />
        }
        macros={
          <MacroWorkspace
            dbStatus={dbStatus}
            filteredGcCodes={macroPane.filteredGcCodes}
            selectedGcCodes={workspace.checkedCodes}
            totalCacheCount={caches.length}
            lang={settings.language}
            isActive={tabs.activeTab === "macros"}
            reloadToken={macroPane.reloadToken}
            selectMacroName={macroPane.selectMacroName}
            onSelectMacroConsumed={macroPane.onSelectMacroConsumed}
            onDatabaseMutated={refreshAll}
            onApplyMacroFilter={macroPane.onApplyMacroFilter}
            onToast={showToast}
          />
        }
        onFocusDetachedMap={map.bringForward}
        onDockMap={map.dock}
        databases={
          <DatabasesTab dbStatus={dbStatus} caches={caches} />
        }
      />
      {dialog?.kind === "settings" && <SettingsDialog settings={settings} onChange={handleSettingsChange} onClose={closeDialog} />}
      {dialog?.kind === "filter" && (
        <FilterDialog
          caches={caches}
          search={workspace.searchText}
          currentFilter={workspace.filter}
          savedFilters={savedFilters}
          activePresetId={workspace.activePresetId}
          homeCoords={homeCoords}
          onApply={filterActions.applyFilterFromDialog}
          onSavePreset={filterActions.saveFilterPreset}
          onDeletePreset={filterActions.deleteFilterPreset}
          onOpenSettings={() => openDialog({ kind: "settings" })}
          onClose={closeDialog}
        />
      )}
      {dialog?.kind === "help" && <HelpDialog onClose={closeDialog} />}
      {dialog?.kind === "about" && <AboutDialog onClose={closeDialog} />}
      {dialog?.kind === "calculator" && (
        <MysteryCalculatorDialog
          selectedCache={selectedCache}
          homeCoords={homeCoords}
          hasActiveDb={dbStatus.activePath !== null}
          onWaypointsChanged={() => void refreshAll()}
          onClose={closeDialog}
        />
      )}
      {dialog?.kind === "health" && (
        <CacheHealthDialog
          dbName={dbStatus.activeName ?? ""}
          allCaches={caches}
          filteredCaches={filteredCaches}
          isFiltered={isFiltered}
          onApplyFilter={applyHealthFilter}
          onShowInTable={showInTable}
          onClose={closeDialog}
        />
      )}
      {dialog?.kind === "tour" && (
        <TourPlannerDialog
          dbName={dbStatus.activeName ?? ""}
          allCaches={caches}
          filteredCaches={dialog.filtered}
          selectedGcCodes={checkedCodes}
          tourCodes={tourCodes}
          homeCoords={homeCoords}
          onChangeTourCodes={setTourCodes}
          onClose={closeDialog}
        />
      )}
      {dialog?.kind === "elevation" && (
        <ElevationDialog allCaches={caches} filteredCaches={filteredCaches} selectedGcCodes={workspace.checkedCodes} onCompleted={onElevationsCompleted} onClose={closeDialog} />
      )}
      {(dialog?.kind === "editCache" || dialog?.kind === "createCache") && (
        <CacheEditDialog
          key={appDialogs.dialogKey}
          cache={dialog.kind === "editCache" ? dialog.target.cache : null}
          storedAttributes={dialog.kind === "editCache" ? dialog.target.storedAttributes : undefined}
          existingGcCodes={allGcCodes}
          initialTab={dialog.kind === "editCache" ? dialog.target.tab : undefined}
          onSave={dialog.kind === "createCache" ? cacheActions.createCache : cacheActions.updateCache}
          onWaypointsChanged={() => void refreshAll()}
          onClose={closeEditor}
        />
      )}
      {dialog?.kind === "bulkEdit" && (
        <BulkEditDialog
          scopeLists={scopeLists}
          isFiltered={isFiltered}
          onApply={cacheActions.applyBulkEdit}
          onClose={closeDialog}
        />
      )}
      {dialog?.kind === "transfer" && (
        <TransferCachesDialog
          dbStatus={dbStatus}
          scopeLists={scopeLists}
          overrideGcCodes={dialog.overrideCodes}
          isFiltered={isFiltered}
          onTransfer={cacheActions.transferCaches}
          onClose={closeDialog}
        />
      )}
      {updateInfo && <UpdateDialog updateInfo={updateInfo} onClose={() => setUpdateInfo(null)} />}
      {dialog?.kind === "createDb" && <CreateDatabaseDialog databasesDir={dbStatus.databasesDir} onCreate={db.createDatabase} onClose={closeDialog} />}
      {dialog?.kind === "renameDb" && <RenameDatabaseDialog target={dialog.target} onRename={db.renameDatabase} onClose={closeDialog} />}
      {gpxExportModalOpen && (
        <GpxExportDialog
          cacheCount={exportCaches.length}
          waypointCount={exportWaypointCount}
          defaultBaseName={`${dbStatus.activeName || "geocaches"}_export`}
          onConfirm={(options) => {
            closeDialog();
            void transfers.handleConfirmGpxExport(options);
          }}
          onClose={closeDialog}
        />
      )}
      {gcCodesOpen && (
        <ImportGcCodesDialog dbName={dbStatus.activeName ?? ""} existingGcCodes={existingGcCodes} onImport={cacheActions.importGcCodes} onClose={closeDialog} />
      )}
      {dialog?.kind === "pqHousekeeping" && (
        <PqHousekeepingDialog
          dbName={dbStatus.activeName ?? ""}
          dbStatus={dbStatus}
          cacherName={settings.cacherName ?? ""}
          onStart={(pq) => {
            closeDialog();
            browser.handleStartPqImport(pq);
          }}
          onClose={closeDialog}
        />
      )}
      {transfers.importReport && <ImportSummaryDialog report={transfers.importReport} onClose={closeImportReport} />}
      {transfers.transferProgress && <TransferProgressDialog progress={transfers.transferProgress} />}
      <DropOverlay visible={dragOver} activeName={dbStatus.activePath !== null ? (dbStatus.activeName ?? "") : null} />
      {macroUi.current && <MacroUiDialog key={macroUi.current.requestId} request={macroUi.current} onRespond={macroUi.respond} />}
      {profile.profileOffer && <ProfileOfferDialog offer={profile.profileOffer} onApply={profile.applyProfileOffer} onDecline={profile.declineProfileOffer} />}
      <ToastView toast={toast} onDismiss={dismissToast} />
    </div>
    </AppActionsProvider>
    </AppDialogsContext.Provider>
    </AppContextProvider>
  );
}
