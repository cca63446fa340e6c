import { memo, type MouseEvent as ReactMouseEvent } from "react";
import type { CacheRecord } from "../domain/cacheRecord";
import type { ColumnDef } from "./columns";
import { renderCacheCell, type CellContext } from "./cells";

interface Props {
  cache: CacheRecord;
  columns: ColumnDef[];
  selected: boolean;
  checked: boolean;
  flashing: boolean;
  /** Only the coordinate cell reads the copied key; rows other than the copied one get null. */
  ctx: CellContext;
  onRowClick: (e: ReactMouseEvent, code: string) => void;
  onCheckClick: (e: ReactMouseEvent, code: string) => void;
  onContextMenu: (e: ReactMouseEvent, cache: CacheRecord) => void;
}

function rowClass({ cache, selected, checked, flashing }: Props): string | undefined {
  const parts: string[] = [];
  if (selected) parts.push("selected");
  if (checked) parts.push("checked");
  if (flashing) parts.push("row-flash");
  if (cache.archived) parts.push("row-archived");
  else if (!cache.available) parts.push("row-disabled");
  return parts.length ? parts.join(" ") : undefined;
}

/** One data row; re-rendered only when its cache, columns or marks change. */
export const CacheRow = memo(function CacheRow(props: Props) {
  const { cache, columns, checked, ctx } = props;
  return (
    <tr
      data-gc-code={cache.gcCode}
      className={rowClass(props)}
      onClick={(e) => props.onRowClick(e, cache.gcCode)}
      onContextMenu={(e) => props.onContextMenu(e, cache)}
    >
      <td className="col-check" onClick={(e) => props.onCheckClick(e, cache.gcCode)}>
        <input type="checkbox" className="row-checkbox" tabIndex={-1} checked={checked} readOnly aria-label={cache.gcCode} />
      </td>
      {columns.map((col) => renderCacheCell(col, cache, ctx))}
      <td className="col-filler" />
    </tr>
  );
});
