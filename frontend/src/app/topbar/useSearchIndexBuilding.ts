import { useEffect, useState } from "react";
import { invoke, listen, unlisten } from "../../host/adapter";
import type { SearchIndexState } from "../../domain/searchIndexState";

/**
 * Whether the back end is still indexing descriptions in the background:
 * asked once on mount, then told by the event "search-index-state". An event
 * that arrives before the answer wins over it.
 */
export function useSearchIndexBuilding(): boolean {
  const [building, setBuilding] = useState(false);
  useEffect(() => {
    let told = false;
    let mounted = true;
    const subscription = listen<SearchIndexState>("search-index-state", (e) => {
      told = true;
      setBuilding(e.payload.building === true);
    });
    invoke("get_search_index_state").then(
      (state) => {
        if (mounted && !told) setBuilding(state.building === true);
      },
      () => undefined, // the state stays unknown: nothing is shown
    );
    return () => {
      mounted = false;
      unlisten(subscription);
    };
  }, []);
  return building;
}
