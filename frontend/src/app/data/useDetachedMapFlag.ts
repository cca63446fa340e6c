import { useEffect, useState } from "react";
import { invoke, listen, unlisten } from "../../host/adapter";

/** Whether the map lives in its own window: asked once at start, cleared when that window closes. */
export function useDetachedMapFlag() {
  const [mapDetached, setMapDetached] = useState(false);
  useEffect(() => {
    let alive = true;
    invoke<boolean>("is_detached_map_open").then(
      (open) => {
        if (alive && open === true) setMapDetached(true);
      },
      () => undefined,
    );
    const closed = listen("detached-map-closed", () => setMapDetached(false));
    return () => {
      alive = false;
      unlisten(closed);
    };
  }, []);
  return { mapDetached, setMapDetached };
}
