// The main window's side of the detached map: detaching and docking, the
// snapshot sent to the detached window whenever it changes, and the actions
// that window sends back, taken only from that window and only well formed.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { emitTo, invoke, listen, unlisten } from "../../host/adapter";
import {
  ACTION_EVENT,
  CLOSED_EVENT,
  DETACHED_MAP_WINDOW,
  SYNC_EVENT,
  parseDetachedMapAction,
  type DetachedMapSync,
} from "../../map/detachedProtocol";
import { runMapAction, type MapHostCallbacks } from "../../map/mapActions";
import { errorText } from "../../host/errorText";

export type SnapshotInputs = Omit<DetachedMapSync, "dataRevision" | "persistedState">;

interface Options {
  snapshot: SnapshotInputs;
  /** Raised by the caller's list and path; the revision follows each change. */
  listIdentity: unknown;
  viewState: { current: DetachedMapSync["persistedState"] };
  windowTitle: string;
  callbacks: Omit<MapHostCallbacks, "onDock" | "onPersistState">;
  onDetached: () => void;
  onDocked: () => void;
  onError: (text: string) => void;
}

const ignore = () => undefined;

export function useDetachedMapLink({ snapshot, listIdentity, viewState, windowTitle, callbacks, onDetached, onDocked, onError }: Options) {
  const [mapDetached, setMapDetached] = useState(false);
  const [dataRevision, setDataRevision] = useState(0);
  const first = useRef(true);
  useEffect(() => {
    if (first.current) {
      first.current = false;
      return;
    }
    setDataRevision((r) => r + 1);
  }, [listIdentity]);

  const s = snapshot;
  const payload = useMemo<DetachedMapSync>(
    () => ({ ...s, dataRevision, persistedState: viewState.current }),
    // the held view is read when the payload is rebuilt, but never causes a rebuild itself
    [s.dbStatus, dataRevision, s.totalCacheCount, s.isFiltered, s.filteredCodes, s.activeFilterCount, s.selectedCode, s.focusCode,
     s.focusNonce, s.homeCoords, s.refPoint, s.radiusOverlay, s.mapArea, s.language, s.theme, viewState],
  );
  const payloadRef = useRef(payload);
  payloadRef.current = payload;

  useEffect(() => {
    if (mapDetached) emitTo(DETACHED_MAP_WINDOW, SYNC_EVENT, payload).catch(ignore);
  }, [mapDetached, payload]);

  const titleRef = useRef(windowTitle);
  titleRef.current = windowTitle;
  const hooks = useRef({ callbacks, onDetached, onDocked, onError });
  hooks.current = { callbacks, onDetached, onDocked, onError };

  const dock = useCallback(() => {
    setMapDetached(false);
    hooks.current.onDocked();
    invoke("close_detached_map_window").catch(ignore);
    invoke("focus_main_window").catch(ignore);
  }, []);

  const detach = useCallback(() => {
    invoke("open_detached_map_window", { title: titleRef.current }).then(
      () => {
        setMapDetached(true);
        hooks.current.onDetached();
      },
      (e) => hooks.current.onError(errorText(e)),
    );
  }, []);

  const bringForward = useCallback(() => {
    invoke("open_detached_map_window", { title: titleRef.current }).catch(ignore);
  }, []);

  useEffect(() => {
    let alive = true;
    invoke("is_detached_map_open").then((open) => alive && open === true && setMapDetached(true), ignore);
    const closed = listen(CLOSED_EVENT, (e) => {
      if (e.sender) return; // only the program itself reports the window gone
      setMapDetached(false);
    });
    const actions = listen(ACTION_EVENT, (e) => {
      if (e.sender !== DETACHED_MAP_WINDOW) return;
      const action = parseDetachedMapAction(e.payload);
      if (!action) return;
      if (action.type === "ready") {
        emitTo(DETACHED_MAP_WINDOW, SYNC_EVENT, payloadRef.current).catch(ignore);
        return;
      }
      runMapAction(action, {
        ...hooks.current.callbacks,
        onPersistState: (state) => (viewState.current = state),
        onDock: (state) => {
          if (state) viewState.current = state;
          dock();
        },
      });
    });
    return () => {
      alive = false;
      unlisten(closed);
      unlisten(actions);
    };
  }, [dock, viewState]);

  return { mapDetached, dataRevision, detach, dock, bringForward };
}
