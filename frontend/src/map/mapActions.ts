// One table of what the map asks its host to do, in both directions: the
// detached window turns each map callback into an action, the main window
// turns each arriving action back into the same callback.
import type { CacheRecord } from "../domain/cacheRecord";
import type { MapArea } from "../domain/areas";
import type { DetachedMapAction } from "./detachedProtocol";
import type { MapViewState } from "./types";

export interface MapHostCallbacks {
  onSelectCode: (code: string | null) => void;
  onClearFocus: () => void;
  onShowInTable: (code: string) => void;
  onEditCode: (code: string, tab: string) => void;
  onOpenListing: (url: string) => void;
  onOpenFilter: () => void;
  onSetMapArea: (area: MapArea | null) => void;
  onResetFilters: () => void;
  onCreateDb: () => void;
  onOpenDb: () => void;
  onImportGpx: () => void;
  onPersistState: (state: MapViewState) => void;
  onDock: (state: MapViewState | null) => void;
}

/** Carries out one checked action from the detached window; `ready` is the link's own business. */
export function runMapAction(action: DetachedMapAction, on: MapHostCallbacks): void {
  switch (action.type) {
    case "select-code":
      return on.onSelectCode(action.code);
    case "clear-focus":
      return on.onClearFocus();
    case "show-in-table":
      return on.onShowInTable(action.code);
    case "edit-cache":
      return on.onEditCode(action.code, action.tab);
    case "open-listing":
      return on.onOpenListing(action.url);
    case "open-filter":
      return on.onOpenFilter();
    case "set-map-area":
      return on.onSetMapArea(action.area);
    case "reset-filters":
      return on.onResetFilters();
    case "create-db":
      return on.onCreateDb();
    case "open-db":
      return on.onOpenDb();
    case "import-gpx":
      return on.onImportGpx();
    case "persist-state":
      return on.onPersistState(action.state);
    case "dock-map":
      return on.onDock(action.state);
    default:
      return;
  }
}

/** The map view's callbacks of the detached window, each sending its action. */
export function actionSendingCallbacks(send: (action: DetachedMapAction) => void, ownView: () => MapViewState | null) {
  return {
    onSelectCode: (code: string | null) => send({ type: "select-code", code }),
    onClearFocus: () => send({ type: "clear-focus" }),
    onShowInTable: (code: string) => send({ type: "show-in-table", code }),
    onEditCache: (cache: CacheRecord, tab: "general") => send({ type: "edit-cache", code: cache.gcCode, tab }),
    onOpenListing: (url: string) => send({ type: "open-listing", url }),
    onOpenFilter: () => send({ type: "open-filter" }),
    onSetMapArea: (area: MapArea | null) => send({ type: "set-map-area", area }),
    onResetFilters: () => send({ type: "reset-filters" }),
    onCreateDb: () => send({ type: "create-db" }),
    onOpenDb: () => send({ type: "open-db" }),
    onImportGpx: () => send({ type: "import-gpx" }),
    onToggleDetach: () => send({ type: "dock-map", state: ownView() }),
    onPersistedStateChange: (state: MapViewState) => send({ type: "persist-state", state }),
  };
}
