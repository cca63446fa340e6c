import { useMemo } from "react";
import type { CacheRecord } from "../../domain/cacheRecord";
import { gcCodesOf } from "../data/gcCodes";
import { useDbStatus } from "../../ui/context/DbStatusContext";
import { useLanguage, useTexts } from "../../ui/context/TextsContext";
import { useShowToast } from "../../ui/context/ToastContext";
import { useAppDialogs } from "../dialogs/AppDialogsContext";
import { useDbActions } from "../../dbmanager/DbActionsContext";
import { useTransferActions } from "../../transfers/TransferActionsContext";
import { useWorkspaceActions } from "../actions/WorkspaceActionsContext";
import type { LatLon } from "../../domain/coordinates";
import { isLabType } from "../../domain/cacheTypes";
import { CacheTable, type TableTools } from "../../workspace/CacheTable";
import { DetailDrawer } from "../../workspace/detail/DetailDrawer";
import { EmptyDatabaseView, NoDatabaseView } from "../../workspace/EmptyViews";
import { RowContextMenu } from "../../workspace/RowContextMenu";
import { selectAllState, toggleAllRows } from "../../workspace/selection";
import { CacheToolbar } from "../../workspace/toolbar/CacheToolbar";
import { SelectionBar } from "../../workspace/toolbar/SelectionBar";
import { ToolbarMenus } from "../../workspace/toolbar/ToolbarMenus";

import type { SavedFilter } from "../../domain/savedFilter";

export interface CachesTabProps {
  caches: CacheRecord[];
  filteredCaches: CacheRecord[];
  search: string;
  activeFilterCount: number;
  isFiltered: boolean;
  filterPending: boolean;
  savedFilters: SavedFilter[];
  activePresetId: string;
  flaggedCount: number;
  userFlagFilterActive: boolean;
  scrollToCode: string | null;
  /** Scroll position and column preferences the table keeps across tab switches. */
  persistedStateRef: { current: unknown };
  refPoint: LatLon | null;
  refPointIsCustom: boolean;
  loading: boolean;
  selectedCode: string | null;
  checkedGcCodes: string[];
}

const PROJECT_GC_CODE = /^GC[A-Z0-9]+$/i;
const sendsToProjectGc = (c: CacheRecord) => !isLabType(c.cacheType) && PROJECT_GC_CODE.test(c.gcCode.trim());

/** The caches tab: toolbar, selection bar, table with row menu and detail panel, or one of the empty views. */
export function CachesTab(props: CachesTabProps) {
  const { caches, filteredCaches, checkedGcCodes } = props;
  const dbStatus = useDbStatus();
  const lang = useLanguage();
  const { openDialog } = useAppDialogs();
  const showToast = useShowToast();
  const t = useTexts();
  const db = useDbActions();
  const transfers = useTransferActions();
  const a = {
    ...useWorkspaceActions(),
    onOpenFilter: () => openDialog({ kind: "filter" }),
    onOpenFetchElevation: () => openDialog({ kind: "elevation" }),
    onOpenMysteryTools: () => openDialog({ kind: "calculator" }),
    onOpenDbHealth: () => openDialog({ kind: "health" }),
    onOpenPqHousekeeping: () => (dbStatus.activePath === null ? showToast("error", t.errNoActiveDb) : openDialog({ kind: "pqHousekeeping" })),
  };
  const checkedSet = useMemo(() => new Set(checkedGcCodes), [checkedGcCodes]);
  const visibleCodes = useMemo(() => gcCodesOf(filteredCaches), [filteredCaches]);
  const allState = checkedSet.size === 0 ? "none" : selectAllState(visibleCodes, checkedSet);
  // The export scope: the checked caches of the whole list while any are checked, else the table's rows.
  const scope = useMemo(() => (checkedSet.size > 0 ? caches.filter((c) => checkedSet.has(c.gcCode)) : filteredCaches), [caches, checkedSet, filteredCaches]);
  // Made only when the actions menu asks for them, once per scope.
  const projectGcCodes = useMemo(() => {
    let codes: string[] | null = null;
    return () => (codes ??= scope.filter(sendsToProjectGc).map((c) => c.gcCode));
  }, [scope]);
  const selectedCache = useMemo(() => caches.find((c) => c.gcCode === props.selectedCode) ?? null, [caches, props.selectedCode]);

  if (dbStatus.activePath === null) {
    return (
      <div className="caches-tab cache-workspace">
        <NoDatabaseView onCreateDb={db.openCreateDialog} onOpenDb={db.openDatabaseFile} />
      </div>
    );
  }

  const detailPanel = selectedCache
    ? (tools: TableTools) => (
        <DetailDrawer
          selectedCache={selectedCache}
          activeDbPath={dbStatus.activePath}
          refPoint={props.refPoint}
          refPointIsCustom={props.refPointIsCustom}
          copiedKey={tools.copiedKey}
          lang={lang}
          onCopyText={tools.onCopyText}
          onEditCache={a.onEditCache}
          onClose={() => a.onSelectCode(null)}
          onShowOnMap={a.onShowOnMap}
          onOpenListing={a.onOpenListing}
          onDeleteCache={a.onDeleteCache}
          onSavePersonalNote={a.onSavePersonalNote}
        />
      )
    : undefined;

  return (
    <div className="caches-tab cache-workspace">
      <CacheToolbar
        search={props.search}
        activeFilterCount={props.activeFilterCount}
        savedFilters={props.savedFilters}
        activePresetId={props.activePresetId}
        totalCacheCount={caches.length}
        filteredCacheCount={filteredCaches.length}
        flaggedCount={props.flaggedCount}
        userFlagFilterActive={props.userFlagFilterActive}
        onSearchChange={a.onSearchChange}
        onOpenFilter={a.onOpenFilter}
        onToggleUserFlagFilter={a.onToggleUserFlagFilter}
        onSelectFilterPreset={a.onSelectFilterPreset}
        onResetFilters={a.onResetFilters}
        actions={
          <ToolbarMenus
            {...a}
            totalCacheCount={caches.length}
            filteredCacheCount={filteredCaches.length}
            countProjectGcCaches={() => projectGcCodes().length}
            checkedCount={checkedSet.size}
            flaggedCount={props.flaggedCount}
            isFiltered={props.isFiltered}
            filterPending={props.filterPending}
            onImportProjectGcList={() => a.onImportProjectGcList(projectGcCodes())}
            onOpenTransferCaches={a.onOpenTransferCaches}
            onOpenTourPlanner={a.onPlanTour && (() => a.onPlanTour?.(checkedSet.size > 0 ? [...checkedGcCodes] : []))}
          />
        }
      >
        <SelectionBar
          checkedCount={checkedSet.size}
          filteredCacheCount={filteredCaches.length}
          allVisibleSelected={allState === "all"}
          onToggleAllVisible={() => a.onCheckedCodesChange(toggleAllRows(checkedGcCodes, visibleCodes, allState))}
          onClearSelection={() => a.onCheckedCodesChange([])}
          onOpenTourPlanner={a.onPlanTour && (() => a.onPlanTour?.([...checkedGcCodes]))}
          onOpenTransferCaches={a.onOpenTransferCaches}
          onDeleteSelected={() => a.onDeleteCaches([...checkedGcCodes])}
        />
      </CacheToolbar>
      {caches.length === 0 && !props.loading ? (
        <EmptyDatabaseView
          name={dbStatus.activeName ?? ""}
          importing={transfers.importing}
          onImportGpx={transfers.handleImportGpx}
          onImportGsak={transfers.handleImportGsak}
        />
      ) : (
        <CacheTable
          dbStatus={dbStatus}
          caches={caches}
          filteredCaches={filteredCaches}
          selectedCode={props.selectedCode}
          checkedGcCodes={checkedGcCodes}
          scrollToCode={props.scrollToCode}
          persistedStateRef={props.persistedStateRef}
          loading={props.loading}
          refPoint={props.refPoint}
          lang={lang}
          onSelectCode={a.onSelectCode}
          onCheckedCodesChange={a.onCheckedCodesChange}
          onClearScrollTo={a.onClearScrollTo}
          onTableViewChange={a.onTableViewChange}
          onToggleUserFlag={a.onToggleUserFlag}
          onDeleteCaches={a.onDeleteCaches}
          renderRowMenu={(menu, close, tools) => (
            <RowContextMenu
              {...a}
              x={menu.x}
              y={menu.y}
              cache={menu.cache}
              caches={caches}
              checkedCodes={checkedGcCodes}
              onClose={close}
              onCopyText={tools.onCopyText}
              onToggleSingleCheck={tools.onToggleSingleCheck}
              onClearSelection={() => a.onCheckedCodesChange([])}
              onSelectCode={(code) => a.onSelectCode(code)}
            />
          )}
          detailPanel={detailPanel}
        />
      )}
    </div>
  );
}
