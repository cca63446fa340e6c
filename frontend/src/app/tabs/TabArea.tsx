import type { ReactNode } from "react";
import type { TabId } from "../topbar/tabs";
import { MapDetachedPlaceholder } from "./MapDetachedPlaceholder";

interface Props {
  activeTab: TabId;
  mapDetached: boolean;
  statsTabOpen: boolean;
  databasesMounted: boolean;
  macrosMounted: boolean;
  caches: ReactNode;
  map: ReactNode;
  browser: ReactNode;
  databases: ReactNode;
  macros: ReactNode;
  stats: ReactNode;
  onFocusDetachedMap: () => void;
  onDockMap: () => void;
}

function KeepAlivePane({ visible, children }: { visible: boolean; children: ReactNode }) {
  return <div className={`tab-keepalive-pane${visible ? "" : " is-hidden"}`}>{children}</div>;
}

/**
 * The main area. Caches, map and browser exist only while shown; databases
 * and macros stay mounted after their first visit; statistics while open.
 */
export function TabArea(props: Props) {
  const { activeTab, mapDetached, statsTabOpen, databasesMounted, macrosMounted, caches, map, databases } = props;
  return (
    <>
      {activeTab === "caches" && <main className="main-content">{caches}</main>}
      {activeTab === "map" && (
        <main className="main-content">
          {mapDetached ? <MapDetachedPlaceholder onFocus={props.onFocusDetachedMap} onDock={props.onDockMap} /> : map}
        </main>
      )}
      {activeTab === "geocaching" && (
        <main className="main-content">{props.browser}</main>
      )}
      {databasesMounted && <KeepAlivePane visible={activeTab === "databases"}>{databases}</KeepAlivePane>}
      {macrosMounted && (
        <KeepAlivePane visible={activeTab === "macros"}>{props.macros}</KeepAlivePane>
      )}
      {statsTabOpen && (
        <KeepAlivePane visible={activeTab === "stats"}>
          {props.stats}
        </KeepAlivePane>
      )}
    </>
  );
}
