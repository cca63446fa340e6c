import { useEffect, useState } from "react";
import { invoke } from "../../host/adapter";
import type { SavedFilter } from "../../domain/savedFilter";

/** The saved filter presets, read once at start; a failure leaves the list empty. */
export function useSavedFilters() {
  const [savedFilters, setSavedFilters] = useState<SavedFilter[]>([]);
  useEffect(() => {
    let alive = true;
    invoke("get_saved_filters").then(
      (list) => {
        if (alive && Array.isArray(list)) setSavedFilters(list);
      },
      () => undefined,
    );
    return () => {
      alive = false;
    };
  }, []);
  return { savedFilters, setSavedFilters };
}
