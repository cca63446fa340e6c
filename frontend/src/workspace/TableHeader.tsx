import { ArrowDown, ArrowUp, ArrowUpDown } from "lucide-react";
import type { MouseEvent as ReactMouseEvent } from "react";
import { columnLabel, columnTooltip, type ColumnDef } from "./columns";
import type { ColumnPrefs } from "./columnPrefs";
import type { SelectAllState } from "./selection";
import type { DragState, DropTarget } from "./useHeaderDrag";
import { useTexts } from "../ui/context/TextsContext";

interface Props {
  columns: ColumnDef[];
  prefs: ColumnPrefs;
  selectAll: SelectAllState;
  resizingId: string | null;
  dragging: DragState | null;
  dropTarget: DropTarget | null;
  onToggleAll: () => void;
  onSort: (col: ColumnDef) => void;
  onStartResize: (e: ReactMouseEvent, id: string) => void;
  onResetWidth: (id: string) => void;
  onStartWatch: (e: ReactMouseEvent, id: string) => void;
  onContextMenu: (e: ReactMouseEvent) => void;
}

function SortIcon({ col, prefs }: { col: ColumnDef; prefs: ColumnPrefs }) {
  if (col.sortField !== prefs.sortField) return <ArrowUpDown size={12} className="sort-icon muted" />;
  return prefs.sortDir === "asc" ? <ArrowUp size={12} className="sort-icon active" /> : <ArrowDown size={12} className="sort-icon active" />;
}

function headerClass(col: ColumnDef, props: Props): string {
  const parts = [col.className, "resizable-th"];
  if (col.sortField) parts.unshift("sortable");
  if (props.dragging?.colId === col.id) parts.push("dragging-col");
  if (props.dropTarget?.id === col.id) parts.push(props.dropTarget.side === "before" ? "drop-before" : "drop-after");
  if (props.resizingId === col.id) parts.push("resizing-col");
  return parts.join(" ");
}

export function TableHeader(props: Props) {
  const { columns, prefs, selectAll } = props;
  const t = useTexts();
  return (
    <thead onContextMenu={props.onContextMenu}>
      <tr>
        <th className="col-check">
          <input
            type="checkbox"
            className="row-checkbox"
            aria-label={selectAll === "all" ? t.checkboxDeselectAllTitle : t.checkboxSelectAllTitle}
            title={selectAll === "all" ? t.checkboxDeselectAllTitle : t.checkboxSelectAllTitle}
            checked={selectAll === "all"}
            ref={(el) => {
              if (el) el.indeterminate = selectAll === "some";
            }}
            onChange={props.onToggleAll}
          />
        </th>
        {columns.map((col) => (
          <th
            key={col.id}
            data-col-id={col.id}
            className={headerClass(col, props)}
            title={columnTooltip(col, t)}
            onMouseDown={(e) => props.onStartWatch(e, col.id)}
            onClick={() => props.onSort(col)}
          >
            <span className="th-content">
              <span className="th-label">{columnLabel(col, t)}</span>
              {col.sortField && <SortIcon col={col} prefs={prefs} />}
            </span>
            <span
              className={`col-resize-handle${props.resizingId === col.id ? " active" : ""}`}
              title={t.colResizeTooltip}
              onMouseDown={(e) => props.onStartResize(e, col.id)}
              onClick={(e) => e.stopPropagation()}
              onDoubleClick={(e) => {
                e.stopPropagation();
                props.onResetWidth(col.id);
              }}
            />
          </th>
        ))}
        <th className="col-filler" />
      </tr>
    </thead>
  );
}
