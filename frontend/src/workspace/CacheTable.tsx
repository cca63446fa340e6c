import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type MouseEvent as ReactMouseEvent, type ReactNode } from "react";
import { flushSync } from "react-dom";
import { GripVertical } from "lucide-react";
import type { CacheRecord } from "../domain/cacheRecord";
import { useIdleWarmUp } from "../ui/useIdleWarmUp";
import type { LatLon } from "../domain/coordinates";
import { CacheRow } from "./CacheRow";
import type { CellContext } from "./cells";
import { ColumnHeaderMenu } from "./ColumnHeaderMenu";
import { columnMenuLabel, findColumn, type ColumnDef } from "./columns";
import { columnWidth, resetColumnPrefs, visibleColumnIds, withColumnStep, withColumnToggled, withSort, type ColumnPrefs } from "./columnPrefs";
import { DetailHost } from "./DetailHost";
import { rangeCheck, rowIndex, selectAllState, toggleAllRows, toggleChecked } from "./selection";
import { sortedRowsOf } from "./sortedRows";
import { prewarmTextRanks } from "./textRanks";
import { TableHeader } from "./TableHeader";
import { useColumnPrefs } from "./useColumnPrefs";
import { useHeaderDrag } from "./useHeaderDrag";
import { useScrollToCode } from "./useScrollToCode";
import { useTableKeys } from "./useTableKeys";
import { viewStateFor, type TableViewOrder, type TableViewState, type ViewStateRef } from "./viewState";
import { clampedOffset, DEFAULT_VIEWPORT, menuPosition, OVERSCAN_ROWS, ROW_HEIGHT, virtualWindow } from "./virtualWindow";
import { useTexts } from "../ui/context/TextsContext";

export interface RowMenuState {
  x: number;
  y: number;
  cache: CacheRecord;
}

/** What the table lends its row menu and detail panel: its copy feedback and the single-row check. */
export interface TableTools {
  copiedKey: string | null;
  onCopyText: (key: string, text: string) => void;
  onToggleSingleCheck: (code: string) => void;
}

export interface CacheTableProps {
  dbStatus: { activePath: string | null };
  caches: CacheRecord[];
  filteredCaches: CacheRecord[];
  selectedCode: string | null;
  checkedGcCodes: string[];
  scrollToCode?: string | null;
  persistedStateRef?: ViewStateRef;
  loading?: boolean;
  refPoint?: LatLon | null;
  lang: string;
  onSelectCode: (code: string | null) => void;
  onCheckedCodesChange: (codes: string[]) => void;
  onClearScrollTo?: () => void;
  onTableViewChange?: (order: TableViewOrder) => void;
  onToggleUserFlag?: (code: string, value: boolean) => void;
  onDeleteCaches?: (codes: string[]) => void;
  /** The row menu's content (placed and closed by the table). */
  renderRowMenu?: (menu: RowMenuState, close: () => void, tools: TableTools) => ReactNode;
  /** The detail panel of the selected cache. */
  detailPanel?: ReactNode | ((tools: TableTools) => ReactNode);
}

const noop = () => {};
const ROW_MENU_WIDTH = 244;
const HEADER_MENU_WIDTH = 250;
const COPIED_MS = 1500;
const FLASH_MS = 1700;
// The codes too: a list in code order is shown without ranking them, and the
// sorts by distance, coordinates and elevation break their ties with them.
const rankNamesAndCodes = (rows: readonly CacheRecord[]) => {
  const stops = [prewarmTextRanks(rows, "name"), prewarmTextRanks(rows, "gcCode")];
  return () => stops.forEach((stop) => stop());
};

/** The virtualised table of the filtered caches with sorting, selection and column preferences. */
export function CacheTable(props: CacheTableProps) {
  const { caches, filteredCaches, selectedCode, checkedGcCodes, lang } = props;
  const t = useTexts();
  const activePath = props.dbStatus.activePath;
  const ownStateRef = useRef<unknown>(null);
  const stateRef = props.persistedStateRef ?? ownStateRef;
  const refLat = props.refPoint?.lat;
  const refLon = props.refPoint?.lon;
  const refPoint = useMemo(() => (refLat !== undefined && refLon !== undefined ? { lat: refLat, lon: refLon } : null), [refLat, refLon]);

  const scrollRef = useRef<HTMLDivElement>(null);
  const tableRef = useRef<HTMLTableElement>(null);
  const lastScroll = useRef({ top: 0, left: 0 });
  const [anchor, setAnchor] = useState<string | null>(() => viewStateFor(stateRef, activePath)?.lastAnchorCode ?? null);
  const [copiedKey, setCopiedKey] = useState<string | null>(null);
  const [flashCode, setFlashCode] = useState<string | null>(null);
  const [rowMenu, setRowMenu] = useState<RowMenuState | null>(null);
  const [headerMenu, setHeaderMenu] = useState<{ x: number; y: number } | null>(null);
  const [scrollRow, setScrollRow] = useState(0);
  const scrollRowRef = useRef(scrollRow);
  scrollRowRef.current = scrollRow;
  const [viewportHeight, setViewportHeight] = useState(DEFAULT_VIEWPORT);

  // The view state is written from the latest values, whichever event writes it.
  const live = useRef({ anchor, prefs: null as ColumnPrefs | null, loaded: false });
  live.current.anchor = anchor;
  const writeViewState = useCallback(
    (patch: Partial<TableViewState> = {}) => {
      if (activePath === null) return;
      const previous = viewStateFor(stateRef, activePath);
      const el = scrollRef.current;
      const pick = (key: "scrollTop" | "scrollLeft", current: number | undefined) => patch[key] ?? current ?? previous?.[key] ?? 0;
      const next: TableViewState = {
        dbPath: activePath,
        scrollTop: pick("scrollTop", el ? el.scrollTop : lastScroll.current.top),
        scrollLeft: pick("scrollLeft", el ? el.scrollLeft : lastScroll.current.left),
        lastAnchorCode: "lastAnchorCode" in patch ? (patch.lastAnchorCode ?? null) : live.current.anchor,
        columnPrefs: patch.columnPrefs ?? live.current.prefs ?? previous?.columnPrefs ?? { order: [], hidden: [], widths: {}, sortField: "gcCode", sortDir: "asc" },
        columnPrefsLoaded: patch.columnPrefsLoaded ?? live.current.loaded,
      };
      stateRef.current = next;
    },
    [activePath, stateRef],
  );

  const { prefs, loaded, preview, commit } = useColumnPrefs(activePath, stateRef, (p, l) => writeViewState({ columnPrefs: p, columnPrefsLoaded: l }));
  live.current.prefs = prefs;
  live.current.loaded = loaded;

  // Another collection: its own anchor, or none.
  const firstPath = useRef(activePath);
  useEffect(() => {
    if (firstPath.current === activePath) return;
    firstPath.current = activePath;
    setAnchor(viewStateFor(stateRef, activePath)?.lastAnchorCode ?? null);
  }, [activePath, stateRef]);
  useEffect(() => writeViewState(), [anchor, writeViewState]);

  const rows = useMemo(() => {
    // The measure lets the speed flow tell the sort from the rendering.
    const started = performance.now();
    const sorted = sortedRowsOf(filteredCaches, prefs.sortField, prefs.sortDir, refPoint, caches);
    performance.measure?.("cache-table-sort", { start: started, end: performance.now() });
    return sorted;
  }, [filteredCaches, prefs.sortField, prefs.sortDir, refPoint, caches, lang]); // texts sort in the language's collation
  // A large list gets its names ranked in idle slices, so the first sort by name does not wait for them.
  useIdleWarmUp(filteredCaches, rankNamesAndCodes);

  // The codes of the sorted rows are made only when a selection needs them, not on every sort.
  const rowCodesOf = useMemo(() => {
    let codes: string[] | null = null;
    return () => (codes ??= rows.map((c) => c.gcCode));
  }, [rows]);
  const index = useMemo(() => rowIndex(rowCodesOf, rows.length), [rowCodesOf, rows.length]);
  const checkedSet = useMemo(() => new Set(checkedGcCodes), [checkedGcCodes]);
  const allState = useMemo(() => (checkedSet.size === 0 ? "none" : selectAllState(rowCodesOf(), checkedSet)), [rowCodesOf, checkedSet]);
  const columnIds = useMemo(() => visibleColumnIds(prefs), [prefs]);
  const columns = useMemo(() => columnIds.map((id) => findColumn(id)).filter((c): c is ColumnDef => c !== undefined), [columnIds]);

  const onTableViewChange = props.onTableViewChange ?? noop;
  const viewKey = `${columnIds.join(",")}|${prefs.sortField}|${prefs.sortDir}`;
  useEffect(() => {
    onTableViewChange({ columnIds, sortField: prefs.sortField, sortDir: prefs.sortDir });
  }, [viewKey]);

  // Latest values for the stable handlers the memoised rows receive.
  const latest = useRef({ anchor, selectedCode, checkedGcCodes, index, props });
  latest.current = { anchor, selectedCode, checkedGcCodes, index, props };

  const checkRange = useCallback((code: string) => {
    const { checkedGcCodes: checked, index: idx, anchor: a, props: p } = latest.current;
    const r = rangeCheck(checked, idx, a, code);
    setAnchor(r.anchor);
    p.onCheckedCodesChange(r.checked);
  }, []);

  const onRowClick = useCallback((e: ReactMouseEvent, code: string) => {
    const { anchor: a, checkedGcCodes: checked, selectedCode: selected, props: p } = latest.current;
    setRowMenu(null);
    if (e.shiftKey && a !== null) checkRange(code);
    else if (e.ctrlKey || e.metaKey) {
      setAnchor(code);
      p.onCheckedCodesChange(toggleChecked(checked, code));
    } else {
      setAnchor(code);
      p.onSelectCode(code === selected ? null : code);
    }
  }, [checkRange]);

  const onCheckClick = useCallback((e: ReactMouseEvent, code: string) => {
    e.stopPropagation();
    const { anchor: a, checkedGcCodes: checked, props: p } = latest.current;
    if (e.shiftKey && a !== null) checkRange(code);
    else {
      setAnchor(code);
      p.onCheckedCodesChange(toggleChecked(checked, code));
    }
  }, [checkRange]);

  const onRowContextMenu = useCallback((e: ReactMouseEvent, cache: CacheRecord) => {
    const { checkedGcCodes: checked, props: p } = latest.current;
    if (!p.renderRowMenu) return;
    e.preventDefault();
    setHeaderMenu(null);
    const multi = checked.length > 1 && checked.includes(cache.gcCode);
    const h = multi ? 275 : cache.url ? 450 : 410;
    setRowMenu({ ...menuPosition(e.clientX, e.clientY, ROW_MENU_WIDTH, h, window.innerWidth, window.innerHeight), cache });
  }, []);

  const onHeaderContextMenu = useCallback((e: ReactMouseEvent) => {
    e.preventDefault();
    setRowMenu(null);
    const h = Math.min(440, window.innerHeight - 24);
    setHeaderMenu(menuPosition(e.clientX, e.clientY, HEADER_MENU_WIDTH, h, window.innerWidth, window.innerHeight));
  }, []);

  useTableKeys({
    onSelectAll: () => {
      if (rows.length === 0) return false;
      props.onCheckedCodesChange([...rowCodesOf()]);
      return true;
    },
    onDelete: () => {
      if (checkedGcCodes.length > 0) props.onDeleteCaches?.([...checkedGcCodes]);
    },
    onEscape: () => {
      if (checkedGcCodes.length > 0 && rowMenu === null) props.onCheckedCodesChange([]);
    },
  });

  // The row menu closes on any scroll anywhere and on a window resize.
  useEffect(() => {
    if (!rowMenu) return;
    const close = () => setRowMenu(null);
    const key = (e: KeyboardEvent) => e.key === "Escape" && close();
    window.addEventListener("scroll", close, true);
    window.addEventListener("resize", close);
    window.addEventListener("keydown", key);
    return () => {
      window.removeEventListener("scroll", close, true);
      window.removeEventListener("resize", close);
      window.removeEventListener("keydown", key);
    };
  }, [rowMenu]);

  const headerCells = useCallback(() => {
    const cells = tableRef.current?.querySelectorAll<HTMLElement>("thead th[data-col-id]") ?? [];
    return [...cells].map((el) => {
      const r = el.getBoundingClientRect();
      return { id: el.dataset.colId!, left: r.left, right: r.right };
    });
  }, []);
  const drag = useHeaderDrag(prefs, preview, commit, headerCells);

  const onSort = useCallback((col: ColumnDef) => {
    if (!col.sortField || !drag.clickAllowed()) return;
    commit(withSort(prefs, col.sortField));
  }, [prefs, commit, drag]);

  const onCopyText = useCallback((key: string, text: string) => {
    navigator.clipboard?.writeText(text).then(
      () => {
        setCopiedKey(key);
        setTimeout(() => setCopiedKey((k) => (k === key ? null : k)), COPIED_MS);
      },
      () => {},
    );
  }, []);

  // Toggles one row's check and makes it the anchor of a later range.
  const onToggleSingleCheck = useCallback((code: string) => {
    setAnchor(code);
    latest.current.props.onCheckedCodesChange(toggleChecked(latest.current.checkedGcCodes, code));
  }, []);
  const tools = useMemo<TableTools>(() => ({ copiedKey, onCopyText, onToggleSingleCheck }), [copiedKey, onCopyText, onToggleSingleCheck]);

  const toggleFlag = props.onToggleUserFlag ?? noop;
  const baseCtx = useMemo<CellContext>(() => ({ lang, t, refPoint, copiedKey: null, onCopyText, onToggleUserFlag: toggleFlag }), [lang, t, refPoint, onCopyText, toggleFlag]);
  const copiedCtx = useMemo<CellContext>(() => ({ ...baseCtx, copiedKey }), [baseCtx, copiedKey]);

  // Viewport: the container's client height, measured again on every resize.
  const hasContainer = activePath !== null;
  useLayoutEffect(() => {
    const el = scrollRef.current;
    if (!el) return;
    const measure = () => setViewportHeight(el.clientHeight || DEFAULT_VIEWPORT);
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, [hasContainer]);

  // Restore the offsets before the first paint; write the view state when leaving.
  useLayoutEffect(() => {
    const el = scrollRef.current;
    const saved = viewStateFor(stateRef, activePath);
    if (el && saved && !props.scrollToCode) {
      el.scrollTop = saved.scrollTop;
      el.scrollLeft = saved.scrollLeft;
      lastScroll.current = { top: saved.scrollTop, left: saved.scrollLeft };
      setScrollRow(Math.floor(saved.scrollTop / ROW_HEIGHT));
    }
    return () => writeViewState();
  }, []);

  // A list that shrank below the offset pulls the offset back. The offset last
  // seen (every scroll and every offset set here keep it) answers first: asking
  // the element would lay out the changed page at once, before its frame.
  useEffect(() => {
    const el = scrollRef.current;
    if (!el || rows.length === 0) return;
    if (clampedOffset(lastScroll.current.top, viewportHeight, rows.length) === null) return;
    const clamped = clampedOffset(el.scrollTop, viewportHeight, rows.length);
    if (clamped === null) return;
    el.scrollTop = clamped;
    lastScroll.current.top = clamped;
    setScrollRow(Math.floor(clamped / ROW_HEIGHT));
    writeViewState({ scrollTop: clamped });
  }, [rows.length, viewportHeight, writeViewState]);

  const onScroll = useCallback(() => {
    const el = scrollRef.current;
    if (!el) return;
    lastScroll.current = { top: el.scrollTop, left: el.scrollLeft };
    const next = Math.floor(el.scrollTop / ROW_HEIGHT);
    // A jump past the rows drawn around the view is rendered within the event, before the
    // frame is painted; left to a later task, that frame would show only the spacers.
    if (Math.abs(next - scrollRowRef.current) >= OVERSCAN_ROWS) flushSync(() => setScrollRow(next));
    else setScrollRow(next);
    writeViewState();
  }, [writeViewState]);

  useScrollToCode({
    scrollToCode: props.scrollToCode ?? null,
    loaded,
    loading: props.loading ?? false,
    cacheCount: caches.length,
    rows: index,
    viewportHeight,
    scrollRef,
    onFound: (code) => {
      setAnchor(code);
      setFlashCode(code);
    },
    onScrolled: (offset, code) => {
      lastScroll.current.top = offset;
      setScrollRow(Math.floor(offset / ROW_HEIGHT));
      writeViewState({ scrollTop: offset, lastAnchorCode: code });
    },
    onClear: props.onClearScrollTo ?? noop,
  });
  useEffect(() => {
    if (!flashCode) return;
    const timer = setTimeout(() => setFlashCode(null), FLASH_MS);
    return () => clearTimeout(timer);
  }, [flashCode]);

  const selectedInList = useMemo(() => selectedCode !== null && caches.some((c) => c.gcCode === selectedCode), [caches, selectedCode]);

  if (!hasContainer) return null;

  const win = virtualWindow(scrollRow * ROW_HEIGHT, viewportHeight, rows.length);
  const span = columns.length + 2;
  const windowSize = Math.max(1, win.end - win.first, Math.ceil(viewportHeight / ROW_HEIGHT) + 30);
  const tableWidth = 34 + columns.reduce((sum, c) => sum + columnWidth(prefs, c.id), 0);
  const draggedCol = drag.dragging ? findColumn(drag.dragging.colId) : undefined;

  return (
    <div className={`table-split${selectedInList ? " with-detail" : ""}`}>
      <div className="table-scroll" ref={scrollRef} onScroll={onScroll}>
        <table className="cache-table" ref={tableRef} style={{ width: `max(100%, ${tableWidth}px)` }}>
          <colgroup>
            <col style={{ width: 34 }} />
            {columns.map((c) => (
              <col key={c.id} style={{ width: columnWidth(prefs, c.id) }} />
            ))}
            <col className="col-filler" />
          </colgroup>
          <TableHeader
            columns={columns}
            prefs={prefs}
            selectAll={allState}
            resizingId={drag.resizingId}
            dragging={drag.dragging}
            dropTarget={drag.dropTarget}
            onToggleAll={() => props.onCheckedCodesChange(toggleAllRows(checkedGcCodes, rowCodesOf(), allState))}
            onSort={onSort}
            onStartResize={drag.startResize}
            onResetWidth={drag.resetWidth}
            onStartWatch={drag.startWatch}
            onContextMenu={onHeaderContextMenu}
          />
          <tbody>
            {win.topSpacer > 0 && <SpacerRow height={win.topSpacer} span={span} />}
            {rows.slice(win.first, win.end).map((c, i) => (
              <CacheRow
                // One slot per row position of the window: a scrolled row keeps its element, a sort patches them in place.
                key={(win.first + i) % windowSize}
                cache={c}
                columns={columns}
                selected={c.gcCode === selectedCode}
                checked={checkedSet.has(c.gcCode)}
                flashing={c.gcCode === flashCode}
                ctx={copiedKey === `row-${c.gcCode}` ? copiedCtx : baseCtx}
                onRowClick={onRowClick}
                onCheckClick={onCheckClick}
                onContextMenu={onRowContextMenu}
              />
            ))}
            {win.bottomSpacer > 0 && <SpacerRow height={win.bottomSpacer} span={span} />}
            {rows.length === 0 && (
              <tr>
                <td className="no-matches" colSpan={span}>
                  {t.noMatches}
                </td>
              </tr>
            )}
          </tbody>
        </table>
      </div>
      {selectedInList && props.detailPanel && (
        <DetailHost prefs={prefs} resizeTooltip={t.detailResizeTooltip} preview={preview} commit={commit}>
          {typeof props.detailPanel === "function" ? props.detailPanel(tools) : props.detailPanel}
        </DetailHost>
      )}
      {rowMenu && props.renderRowMenu?.(rowMenu, () => setRowMenu(null), tools)}
      {headerMenu && (
        <ColumnHeaderMenu
          x={headerMenu.x}
          y={headerMenu.y}
          prefs={prefs}
          onToggleColumnVisibility={(id) => commit(withColumnToggled(prefs, id))}
          onMoveColumn={(id, step) => commit(withColumnStep(prefs, id, step))}
          onResetColumnsToDefault={() => {
            commit(resetColumnPrefs(prefs));
            setHeaderMenu(null);
          }}
          onClose={() => setHeaderMenu(null)}
        />
      )}
      {drag.dragging && draggedCol && (
        <div className="col-drag-ghost" style={{ left: drag.dragging.x + 12, top: drag.dragging.y - 14 }}>
          <GripVertical size={13} />
          {columnMenuLabel(draggedCol, t)}
        </div>
      )}
    </div>
  );
}

function SpacerRow({ height, span }: { height: number; span: number }) {
  return (
    <tr className="virtual-spacer-row" aria-hidden="true" style={{ height }}>
      <td colSpan={span} style={{ padding: 0, border: 0, height }} />
    </tr>
  );
}
