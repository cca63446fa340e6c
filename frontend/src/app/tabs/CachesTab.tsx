import type { UiTextTable } from "../../i18n/uiTexts";
import type { CacheRecord } from "../data/cacheRecord";
import type { DbStatus } from "../data/dbStatus";
import { CacheTable } from "../../workspace/CacheTable";
import { CacheToolbar } from "../../workspace/toolbar/CacheToolbar";
import type { SavedFilter } from "../data/useSavedFilters";
import type { TableViewOrder } from "../data/useWorkspaceState";

export interface CachesTabProps {
  dbStatus: DbStatus;
  caches: CacheRecord[];
  filteredCaches: CacheRecord[];
  search: string;
  activeFilterCount: number;
  savedFilters: SavedFilter[];
  activePresetId: string;
  flaggedCount: number;
  userFlagFilterActive: boolean;
  scrollToCode: string | null;
  /** Scroll position and column preferences the table keeps across tab switches. */
  persistedStateRef: { current: unknown };
  refPoint: { lat: number; lon: number } | null;
  lang: string;
  loading: boolean;
  importing: boolean;
  selectedCode: string | null;
  checkedGcCodes: string[];
  t: UiTextTable;
  onSearchChange: (text: string) => void;
  onOpenFilter: () => void;
  onToggleUserFlagFilter: () => void;
  onSelectFilterPreset: (id: string) => void;
  onResetFilters: () => void;
  onSelectCode: (code: string | null) => void;
  onClearScrollTo: () => void;
  onTableViewChange: (order: TableViewOrder) => void;
  onCheckedCodesChange: (codes: string[]) => void;
}

/** The caches tab: the toolbar and the cache table of the open collection. */
export function CachesTab(props: CachesTabProps) {
  return (
    <div className="caches-tab cache-workspace">
      {props.dbStatus.activePath !== null && (
        <CacheToolbar
          search={props.search}
          activeFilterCount={props.activeFilterCount}
          savedFilters={props.savedFilters}
          activePresetId={props.activePresetId}
          totalCacheCount={props.caches.length}
          filteredCacheCount={props.filteredCaches.length}
          flaggedCount={props.flaggedCount}
          userFlagFilterActive={props.userFlagFilterActive}
          t={props.t}
          onSearchChange={props.onSearchChange}
          onOpenFilter={props.onOpenFilter}
          onToggleUserFlagFilter={props.onToggleUserFlagFilter}
          onSelectFilterPreset={props.onSelectFilterPreset}
          onResetFilters={props.onResetFilters}
        />
      )}
      <CacheTable
        dbStatus={props.dbStatus}
        caches={props.caches}
        filteredCaches={props.filteredCaches}
        selectedCode={props.selectedCode}
        checkedGcCodes={props.checkedGcCodes}
        scrollToCode={props.scrollToCode}
        persistedStateRef={props.persistedStateRef}
        loading={props.loading}
        refPoint={props.refPoint}
        lang={props.lang}
        t={props.t}
        onSelectCode={props.onSelectCode}
        onCheckedCodesChange={props.onCheckedCodesChange}
        onClearScrollTo={props.onClearScrollTo}
        onTableViewChange={props.onTableViewChange}
      />
    </div>
  );
}
