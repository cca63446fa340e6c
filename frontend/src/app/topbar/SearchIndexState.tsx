import { LoaderCircle } from "lucide-react";
import { useTexts } from "../../ui/context/TextsContext";
import { useSearchIndexBuilding } from "./useSearchIndexBuilding";

/** A quiet note in the top bar while the descriptions are indexed in the background. */
export function SearchIndexState() {
  const t = useTexts();
  const building = useSearchIndexBuilding();
  if (!building) return null;
  return (
    <span className="search-index-state" id="search-index-state" role="status">
      <LoaderCircle size={12} className="spin" aria-hidden />
      {t.searchIndexBuilding}
    </span>
  );
}
