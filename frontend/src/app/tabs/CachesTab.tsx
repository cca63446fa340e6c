import type { UiTextTable } from "../../i18n/uiTexts";
import type { CacheRecord } from "../data/cacheRecord";
import type { DbStatus } from "../data/dbStatus";
import type { SavedFilter } from "../data/useSavedFilters";
import type { TableViewOrder } from "../data/useWorkspaceState";

export interface CachesTabProps {
  dbStatus: DbStatus;
  caches: CacheRecord[];
  filteredCaches: CacheRecord[];
  search: string;
  activeFilterCount: number;
  savedFilters: SavedFilter[];
  activePresetId: string;
  scrollToCode: string | null;
  /** Scroll position and column preferences the table keeps across tab switches. */
  persistedStateRef: { current: unknown };
  refPoint: { lat: number; lon: number } | null;
  lang: string;
  loading: boolean;
  importing: boolean;
  selectedCode: string | null;
  checkedGcCodes: string[];
  t: UiTextTable;
  onSearchChange: (text: string) => void;
  onSelectCode: (code: string | null) => void;
  onClearScrollTo: () => void;
  onTableViewChange: (order: TableViewOrder) => void;
  onCheckedCodesChange: (codes: string[]) => void;
}

/** The caches tab: the filtered list of the open collection, one row per cache. */
export function CachesTab({ filteredCaches, selectedCode, onSelectCode }: CachesTabProps) {
  return (
    <div className="caches-tab">
      <ul className="caches-plain-list selectable" id="caches-plain-list">
        {filteredCaches.map((c) => (
          <li
            key={c.gcCode}
            className={c.gcCode === selectedCode ? "selected" : undefined}
            onClick={() => onSelectCode(c.gcCode)}
          >
            <span className="mono caches-plain-code">{c.gcCode}</span>
            <span className="caches-plain-name">{c.name}</span>
          </li>
        ))}
      </ul>
    </div>
  );
}
