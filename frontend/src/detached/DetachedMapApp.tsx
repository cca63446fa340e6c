import { useEffect, useMemo, useRef, useState } from "react";
import type { CacheRecord } from "../domain/cacheRecord";
import { setCollationLanguage } from "../domain/collation";
import { emitTo, invoke, listen, unlisten } from "../host/adapter";
import { uiTexts } from "../i18n/uiTexts";
import {
  ACTION_EVENT,
  MAIN_WINDOW,
  READY_REPEAT_MS,
  SYNC_EVENT,
  type DetachedMapAction,
  type DetachedMapSync,
} from "../map/detachedProtocol";
import { actionSendingCallbacks } from "../map/mapActions";
import { MapView } from "../map/MapView";
import type { MapViewState } from "../map/types";
import { loadStoredSettings } from "../settings/normalizeSettings";
import { applyTheme } from "../theme/applyTheme";

const send = (action: DetachedMapAction) => void emitTo(MAIN_WINDOW, ACTION_EVENT, action).catch(() => undefined);

/**
 * Root of the detached map window. It holds nothing of its own but its cache
 * list and its view: everything else arrives with the main window's snapshots,
 * and every choice goes back to the main window as an action.
 */
export function DetachedMapApp() {
  const stored = useMemo(() => loadStoredSettings(), []);
  const [snapshot, setSnapshot] = useState<DetachedMapSync | null>(null);
  const [list, setList] = useState<{ caches: CacheRecord[]; revision: number }>({ caches: [], revision: -1 });
  const viewState = useRef<MapViewState | null>(null);
  const gotSnapshot = useRef(false);

  useEffect(() => {
    let alive = true;
    let repeat: ReturnType<typeof setTimeout> | null = null;
    const pending = listen<DetachedMapSync>(SYNC_EVENT, (e) => {
      if (e.sender !== MAIN_WINDOW || !e.payload || typeof e.payload !== "object") return;
      if (!gotSnapshot.current) {
        gotSnapshot.current = true;
        viewState.current = e.payload.persistedState ?? null;
      }
      setSnapshot(e.payload);
    });
    pending.then(
      () => {
        if (!alive) return;
        send({ type: "ready" });
        repeat = setTimeout(() => {
          if (!gotSnapshot.current) send({ type: "ready" });
        }, READY_REPEAT_MS);
      },
      () => undefined,
    );
    return () => {
      alive = false;
      if (repeat) clearTimeout(repeat);
      unlisten(pending);
    };
  }, []);

  const language = snapshot?.language ?? stored.language;
  const theme = snapshot?.theme ?? stored.theme;
  useEffect(() => applyTheme(theme, language), [theme, language]);
  setCollationLanguage(language); // while rendering: the stacks of this render already sort in it

  const t = uiTexts[language] ?? uiTexts.de;
  const titled = useRef<string | null>(null);
  useEffect(() => {
    if (!snapshot || titled.current === snapshot.language) return;
    titled.current = snapshot.language;
    invoke("set_detached_map_title", { title: t.mapDetachedWindowTitle }).catch(() => undefined);
  }, [snapshot, t]);

  // Its own list: loaded for every new path or revision; only the newest load counts, a failed one keeps the old list.
  const activePath = snapshot?.dbStatus.activePath ?? null;
  const revision = snapshot?.dataRevision ?? null;
  const loadSeq = useRef(0);
  useEffect(() => {
    if (revision === null) return;
    const seq = ++loadSeq.current;
    if (activePath === null) {
      setList({ caches: [], revision });
      return;
    }
    invoke("get_caches").then(
      (caches) => seq === loadSeq.current && setList({ caches: Array.isArray(caches) ? caches : [], revision }),
      () => undefined,
    );
  }, [activePath, revision]);

  const shown = useMemo(() => {
    if (!snapshot?.isFiltered || !snapshot.filteredCodes) return list.caches;
    const codes = new Set(snapshot.filteredCodes);
    return list.caches.filter((c) => codes.has(c.gcCode));
  }, [list.caches, snapshot?.isFiltered, snapshot?.filteredCodes]);

  const callbacks = useMemo(() => actionSendingCallbacks(send, () => viewState.current), []);

  if (!snapshot) return <div className="detached-map-shell detached-map-loading" data-testid="detached-map-app" />;
  const listCurrent = list.revision === snapshot.dataRevision;
  return (
    <div className="detached-map-shell" data-testid="detached-map-app">
      <MapView
        dbStatus={snapshot.dbStatus}
        caches={shown}
        totalCacheCount={snapshot.totalCacheCount}
        isFiltered={snapshot.isFiltered}
        activeFilterCount={snapshot.activeFilterCount}
        selectedCode={snapshot.selectedCode}
        focusCode={listCurrent ? snapshot.focusCode : null}
        focusNonce={snapshot.focusNonce}
        homeCoords={snapshot.homeCoords}
        refPoint={snapshot.refPoint}
        radiusOverlay={snapshot.radiusOverlay}
        mapArea={snapshot.mapArea}
        persistedStateRef={viewState}
        lang={language}
        t={t}
        isDetached
        {...callbacks}
      />
    </div>
  );
}
