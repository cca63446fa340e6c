import type { ReactNode } from "react";
import { Bookmark, Flag, Funnel, RotateCcw, Search, X } from "lucide-react";
import { SEARCH_INPUT_ID } from "../../ui/keys/useWindowGuards";
import { useTexts } from "../../ui/context/TextsContext";

export interface CacheToolbarProps {
  search: string;
  activeFilterCount: number;
  savedFilters: Array<{ id: string; name: string }>;
  activePresetId: string;
  totalCacheCount: number;
  filteredCacheCount: number;
  flaggedCount: number;
  userFlagFilterActive: boolean;
  onSearchChange: (text: string) => void;
  onOpenFilter: () => void;
  onToggleUserFlagFilter: () => void;
  onSelectFilterPreset: (id: string) => void;
  onResetFilters: () => void;
  /** The action and tool menus and the create button, between the reset button and the count. */
  actions?: ReactNode;
  /** Shown below the toolbar row (the selection bar). */
  children?: ReactNode;
}

/**
 * The row above the cache table: quick search, the filter controls, the actions and the result count. The filter
 * controls and the actions are groups (the saved filters and the reset button one of their own), so a narrow
 * window breaks the row between groups and the reset button coming and going never moves another line.
 */
export function CacheToolbar(props: CacheToolbarProps) {
  const { search, activeFilterCount, savedFilters, activePresetId, flaggedCount } = props;
  const t = useTexts();
  const presetActive = activePresetId !== "";
  return (
    <>
      <div className="toolbar">
        <div className="toolbar-group toolbar-filters">
          <div className="search-box">
            <Search size={14} className="search-icon" aria-hidden />
            <input
              id={SEARCH_INPUT_ID}
              type="text"
              value={search}
              placeholder={t.searchPlaceholder}
              autoComplete="off"
              spellCheck={false}
              onChange={(e) => props.onSearchChange(e.target.value)}
            />
            {search !== "" && (
              <button type="button" className="icon-btn icon-btn-clear" title={t.clearSearch} aria-label={t.clearSearch} onClick={() => props.onSearchChange("")}>
                <X size={13} aria-hidden />
              </button>
            )}
          </div>
          <button
            type="button"
            className={`btn btn-secondary btn-sm filter-open-btn${activeFilterCount > 0 ? " has-active" : ""}`}
            onClick={props.onOpenFilter}
          >
            <Funnel size={14} aria-hidden />
            {t.filterButton}
            {activeFilterCount > 0 && <span className="filter-active-badge">{activeFilterCount}</span>}
          </button>
          <button
            type="button"
            className={`btn btn-secondary btn-sm toolbar-flag-btn${props.userFlagFilterActive ? " has-active" : ""}`}
            aria-pressed={props.userFlagFilterActive}
            title={t.toolbarUserFlagFilterTitle}
            onClick={props.onToggleUserFlagFilter}
          >
            <Flag size={14} aria-hidden />
            {t.toolbarUserFlagFilter}
            {flaggedCount > 0 && <span className="filter-active-badge toolbar-flag-count">{flaggedCount}</span>}
          </button>
          <div className="toolbar-group toolbar-presets">
            <div className={`toolbar-preset-box${presetActive ? " has-active" : ""}`} title={t.filterSavedLabel}>
              <Bookmark size={13} className="toolbar-preset-icon" aria-hidden />
              <select
                className="filter-select toolbar-preset-select"
                aria-label={t.filterSavedLabel}
                value={savedFilters.length === 0 ? "" : activePresetId}
                disabled={savedFilters.length === 0}
                onChange={(e) => props.onSelectFilterPreset(e.target.value)}
              >
                {savedFilters.length === 0 ? (
                  <option value="">{t.filterToolbarNoPresets}</option>
                ) : (
                  <>
                    <option value="">{presetActive ? t.filterToolbarNone : t.filterToolbarPlaceholder}</option>
                    {savedFilters.map((p) => (
                      <option key={p.id} value={p.id}>
                        {p.name}
                      </option>
                    ))}
                  </>
                )}
              </select>
            </div>
            {activeFilterCount > 0 && (
              <button type="button" className="btn btn-secondary btn-sm toolbar-reset-btn" title={t.mapResetFilters} onClick={props.onResetFilters}>
                <RotateCcw size={14} aria-hidden />
                {t.filterResetShort}
              </button>
            )}
          </div>
        </div>
        <div className="toolbar-group toolbar-actions">
          {props.actions}
          <div className="toolbar-spacer" />
          <span className="result-count">
            {props.filteredCacheCount === props.totalCacheCount
              ? t.resultCountAll(props.totalCacheCount)
              : t.resultCountFiltered(props.filteredCacheCount, props.totalCacheCount)}
          </span>
        </div>
      </div>
      {props.children}
    </>
  );
}
