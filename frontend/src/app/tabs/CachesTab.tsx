import { uiTexts, type UiTextTable } from "../../i18n/uiTexts";
import { CacheTable } from "../../workspace/CacheTable";
import type { CacheRecord } from "../data/cacheRecord";
import type { DbStatus } from "../data/dbStatus";

export interface CachesTabProps {
  dbStatus: DbStatus;
  caches: CacheRecord[];
  filteredCaches: CacheRecord[];
  loading: boolean;
  importing: boolean;
  selectedCode: string | null;
  checkedGcCodes: string[];
  t: UiTextTable;
  onSelectCode: (code: string | null) => void;
  onCheckedCodesChange: (codes: string[]) => void;
}

/** The caches tab: the cache table of the open collection. */
export function CachesTab({ dbStatus, caches, filteredCaches, loading, selectedCode, checkedGcCodes, t, onSelectCode, onCheckedCodesChange }: CachesTabProps) {
  return (
    <div className="caches-tab cache-workspace">
      <CacheTable
        dbStatus={dbStatus}
        caches={caches}
        filteredCaches={filteredCaches}
        loading={loading}
        selectedCode={selectedCode}
        checkedGcCodes={checkedGcCodes}
        lang={t === uiTexts.de ? "de" : "en"}
        t={t}
        onSelectCode={onSelectCode}
        onCheckedCodesChange={onCheckedCodesChange}
      />
    </div>
  );
}
