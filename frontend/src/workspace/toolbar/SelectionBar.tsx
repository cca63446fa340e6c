import { ArrowRightLeft, Route, Trash2, X } from "lucide-react";
import { useTexts } from "../../ui/context/TextsContext";

interface Props {
  checkedCount: number;
  filteredCacheCount: number;
  allVisibleSelected: boolean;
  onToggleAllVisible: () => void;
  onClearSelection: () => void;
  onOpenTourPlanner?: () => void;
  onOpenTransferCaches?: () => void;
  onDeleteSelected: () => void;
}

/** The bar under the toolbar while caches are checked. */
export function SelectionBar(p: Props) {
  const { checkedCount } = p;
  const t = useTexts();
  if (checkedCount === 0) return null;
  return (
    <div className="selection-bar">
      <span>
        <strong>{checkedCount}</strong> {checkedCount === 1 ? t.selectedOne : t.selectedMany}
      </span>
      {!p.allVisibleSelected && p.filteredCacheCount > 0 && (
        <button type="button" className="btn-link selection-all-visible" onClick={p.onToggleAllVisible}>
          {t.selectAllVisible(p.filteredCacheCount)}
        </button>
      )}
      <button type="button" className="btn btn-secondary btn-xs selection-clear" onClick={p.onClearSelection}>
        <X size={13} aria-hidden />
        {t.clearSelection}
      </button>
      <span className="toolbar-spacer" />
      <button type="button" className="btn btn-secondary btn-xs" disabled={!p.onOpenTourPlanner} onClick={p.onOpenTourPlanner}>
        <Route size={13} aria-hidden />
        {t.selectionTourBtn}
      </button>
      <button type="button" className="btn btn-secondary btn-xs" disabled={!p.onOpenTransferCaches} onClick={p.onOpenTransferCaches}>
        <ArrowRightLeft size={13} aria-hidden />
        {t.selectionTransferBtn}
      </button>
      <button type="button" className="btn btn-danger btn-xs selection-delete" onClick={p.onDeleteSelected}>
        <Trash2 size={13} aria-hidden />
        {checkedCount === 1 ? t.deleteSelectedOne : t.deleteSelectedMany(checkedCount)}
      </button>
    </div>
  );
}
