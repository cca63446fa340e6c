// Everything the main window gives its map, docked or detached: the shared
// callbacks, the link to the detached window and the docked view's props.
import { useCallback, useMemo } from "react";
import type { CacheRecord } from "../../domain/cacheRecord";
import type { DbStatus } from "../../domain/dbStatus";
import { gcCodesOf } from "../data/gcCodes";
import type { MapFocus } from "../data/useWorkspaceState";
import type { MapArea } from "../../domain/areas";
import { invoke } from "../../host/adapter";
import type { UiTextTable } from "../../i18n/uiTexts";
import type { MapViewProps } from "../../map/MapView";
import type { MapHostCallbacks } from "../../map/mapActions";
import type { MapViewState, PointLatLon, RadiusOverlay } from "../../map/types";
import type { AppSettings } from "../../domain/appSettings";
import type { TabId } from "../topbar/tabs";
import { useDetachedMapLink } from "./useDetachedMapLink";

interface Options {
  dbStatus: DbStatus;
  caches: CacheRecord[];
  filteredCaches: CacheRecord[];
  isFiltered: boolean;
  activeFilterCount: number;
  selectedCode: string | null;
  focus: MapFocus;
  homeCoords: PointLatLon | null;
  /** Distances are measured from here: the distance filter's centre, else home. */
  refPoint: PointLatLon | null;
  radiusOverlay: RadiusOverlay | null;
  mapArea: MapArea | null;
  mapViewStateRef: { current: unknown };
  settings: AppSettings;
  t: UiTextTable;
  activeTab: TabId;
  selectTab: (tab: TabId) => void;
  setSelectedCode: (code: string | null) => void;
  setScrollToCode: (code: string | null) => void;
  setFocus: (update: (f: MapFocus) => MapFocus) => void;
  setMapArea: (area: MapArea | null) => void;
  resetFilters: () => void;
  openFilter: () => void;
  createDb: () => void;
  openDb: () => void;
  importGpx: () => void;
  /** Opens the cache editor on the cache's loaded record. */
  editCache: (code: string, tab: "general") => void;
  /** Opens a listing where the settings say; the detached map's requests say so. */
  openListing: (url: string, options: { fromDetachedMap: boolean }) => void;
  showToast: (kind: "success" | "error", text: string) => void;
}

const focusMain = () => void invoke("focus_main_window").catch(() => undefined);

export function useMapHost(o: Options) {
  const viewState = o.mapViewStateRef as { current: MapViewState | null };
  const { selectTab, setSelectedCode, setScrollToCode, setFocus } = o;

  const selectAndScroll = useCallback(
    (code: string | null) => {
      setSelectedCode(code);
      if (code !== null) setScrollToCode(code);
    },
    [setSelectedCode, setScrollToCode],
  );
  const showInTable = useCallback(
    (code: string) => {
      selectAndScroll(code);
      selectTab("caches");
    },
    [selectAndScroll, selectTab],
  );
  const callbacks: Omit<MapHostCallbacks, "onDock" | "onPersistState"> = {
    onSelectCode: selectAndScroll,
    onClearFocus: () => setFocus((f) => ({ code: null, nonce: f.nonce })),
    onShowInTable: (code) => {
      showInTable(code);
      focusMain();
    },
    onEditCode: (code) => {
      focusMain();
      o.editCache(code, "general");
    },
    onOpenListing: (url) => o.openListing(url, { fromDetachedMap: true }),
    onOpenFilter: () => {
      o.openFilter();
      focusMain();
    },
    onSetMapArea: o.setMapArea,
    onResetFilters: o.resetFilters,
    onCreateDb: () => {
      focusMain();
      o.createDb();
    },
    onOpenDb: () => {
      focusMain();
      o.openDb();
    },
    onImportGpx: () => {
      focusMain();
      o.importGpx();
    },
  };

  const filteredCodes = useMemo(() => (o.isFiltered ? gcCodesOf(o.filteredCaches) : null), [o.isFiltered, o.filteredCaches]);
  const listIdentity = useMemo(() => ({}), [o.caches, o.dbStatus.activePath]); // a new identity per list or path change
  const activeTabIsMap = o.activeTab === "map";
  const link = useDetachedMapLink({
    snapshot: {
      dbStatus: o.dbStatus,
      totalCacheCount: o.caches.length,
      isFiltered: o.isFiltered,
      filteredCodes,
      activeFilterCount: o.activeFilterCount,
      selectedCode: o.selectedCode,
      focusCode: o.focus.code,
      focusNonce: o.focus.nonce,
      homeCoords: o.homeCoords,
      refPoint: o.refPoint,
      radiusOverlay: o.radiusOverlay,
      mapArea: o.mapArea,
      language: o.settings.language,
      theme: o.settings.theme,
    },
    listIdentity,
    viewState,
    windowTitle: o.t.mapDetachedWindowTitle,
    callbacks,
    onDetached: () => activeTabIsMap && selectTab("caches"),
    onDocked: () => selectTab("map"),
    onError: (text) => o.showToast("error", text),
  });

  /** Show on map: select, focus once more, and bring the map to the front wherever it is. */
  const showOnMap = useCallback(
    (code: string) => {
      setSelectedCode(code);
      setFocus((f) => ({ code, nonce: f.nonce + 1 }));
      if (link.mapDetached) link.bringForward();
      else selectTab("map");
    },
    [link, setSelectedCode, setFocus, selectTab],
  );

  const mapProps: MapViewProps = {
    dbStatus: o.dbStatus,
    caches: o.filteredCaches,
    totalCacheCount: o.caches.length,
    isFiltered: o.isFiltered,
    activeFilterCount: o.activeFilterCount,
    selectedCode: o.selectedCode,
    focusCode: o.focus.code,
    homeCoords: o.homeCoords,
    refPoint: o.refPoint,
    radiusOverlay: o.radiusOverlay,
    mapArea: o.mapArea,
    persistedStateRef: viewState,
    lang: o.settings.language,
    t: o.t,
    ...callbacks,
    onOpenListing: (url) => o.openListing(url, { fromDetachedMap: false }),
    onShowInTable: showInTable,
    onEditCache: (cache) => callbacks.onEditCode(cache.gcCode, "general"),
    onToggleDetach: link.detach,
  };

  return { mapDetached: link.mapDetached, mapProps, showOnMap, bringForward: link.bringForward, dock: link.dock };
}
