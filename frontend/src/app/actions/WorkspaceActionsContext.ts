import type { CacheRecord } from "../../domain/cacheRecord";
import type { EditTab } from "../../workspace/detail/DetailDrawer";
import type { ToolbarMenuActions } from "../../workspace/toolbar/ToolbarMenus";
import { requiredContext } from "../../ui/context/requiredContext";
import type { TableViewOrder } from "../data/useWorkspaceState";

/** The dialogs the caches tab opens itself, through the root's dialog value. */
type OwnOpeners = "onImportProjectGcList" | "onOpenFetchElevation" | "onOpenMysteryTools" | "onOpenDbHealth" | "onOpenPqHousekeeping";

/** What the workspace asks of the shell; an absent callback leaves its entry disabled. */
export interface CacheWorkspaceActions extends Omit<ToolbarMenuActions, OwnOpeners> {
  onSearchChange: (text: string) => void;
  onToggleUserFlagFilter: () => void;
  onSelectFilterPreset: (id: string) => void;
  onResetFilters: () => void;
  onSelectCode: (code: string | null) => void;
  onClearScrollTo: () => void;
  onTableViewChange: (order: TableViewOrder) => void;
  onCheckedCodesChange: (codes: string[]) => void;
  onToggleUserFlag: (code: string, flag: boolean) => void;
  onBulkSetUserFlag: (codes: string[], flag: boolean) => void;
  onSavePersonalNote: (code: string, note: string | null) => Promise<boolean>;
  onDeleteCache: (code: string) => void;
  onDeleteCaches: (codes: string[]) => void;
  onRadiusFilterFromCache: (cache: CacheRecord) => void;
  onSetHomeCoords: (cache: CacheRecord) => void;
  onOpenListing: (url: string) => void;
  onImportProjectGcList: (codes: string[]) => void;
  onShowOnMap?: (code: string) => void;
  onEditCache?: (cache: CacheRecord, tab: EditTab) => void;
  onPlanTour?: (codes: string[]) => void;
  onTransferCaches?: (codes: string[]) => void;
}

export const [WorkspaceActionsContext, useWorkspaceActions] = requiredContext<CacheWorkspaceActions>("WorkspaceActionsContext");
