import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { ArrowDown, ArrowUp, ArrowUpDown, Copy, FileDown, GripVertical, Home, Maximize2, Route, Sparkles, Trash2 } from "lucide-react";
import type { CacheRecord } from "../domain/cacheRecord";
import { copyGcCodes } from "../ui/copyGcCodes";
import { cacheTypeBadge } from "../domain/cacheTypes";
import { compassPoint } from "../domain/geo";
import { formatDistance, formatRating } from "../domain/numbers";
import { Dialog } from "../ui/dialog/Dialog";
import { useRememberedState } from "../ui/dialog/useRememberedState";
import { useLanguage, useTexts } from "../ui/context/TextsContext";
import { useShowToast } from "../ui/context/ToastContext";
import { DialogTitleBar } from "../ui/dialog/DialogTitleBar";
import type { UiTextTable } from "../i18n/uiTexts";
import { TourMap, type TourCache } from "./TourMap";
import { exportTourGpx, exportTourHtml } from "./tourExports";
import { ADD_SEARCH_LIMIT, FILTER_LOAD_LIMIT, formatDuration, optimizeTour, tourLegs, type TourPoint } from "./tourMath";

export interface TourPlannerDialogProps {
  dbName: string;
  allCaches: CacheRecord[];
  filteredCaches: CacheRecord[];
  selectedGcCodes: string[];
  tourCodes: string[];
  homeCoords: TourPoint | null;
  onChangeTourCodes: (codes: string[]) => void;
  onClose: () => void;
}

const COPIED_MS = 1800;
const SHOWN_SAVING_KM = 0.01;

function moved<T>(list: readonly T[], from: number, to: number): T[] {
  const next = [...list];
  const [item] = next.splice(from, 1);
  next.splice(to, 0, item);
  return next;
}

/** The stop row under the pointer: the first whose vertical middle lies below it, else the last. */
export function dropIndex(rowMiddles: readonly number[], pointerY: number): number {
  const i = rowMiddles.findIndex((middle) => middle > pointerY);
  return i === -1 ? rowMiddles.length - 1 : i;
}

/** The caches not in the tour whose code or name holds the text, in list order, at most 12. */
export function addSearchHits(caches: readonly CacheRecord[], inTour: ReadonlySet<string>, text: string): CacheRecord[] {
  const needle = text.trim().toLowerCase();
  if (!needle) return [];
  const hits: CacheRecord[] = [];
  for (const c of caches) {
    if (inTour.has(c.gcCode)) continue;
    if (c.gcCode.toLowerCase().includes(needle) || c.name.toLowerCase().includes(needle)) hits.push(c);
    if (hits.length >= ADD_SEARCH_LIMIT) break;
  }
  return hits;
}

function AddSearch({ caches, inTour, t, onAdd }: { caches: CacheRecord[]; inTour: ReadonlySet<string>; t: UiTextTable; onAdd: (code: string) => void }) {
  const [text, setText] = useState("");
  const [listOpen, setListOpen] = useState(false);
  // The hit Enter adds: the first one until the arrow keys move it.
  const [active, setActive] = useState(0);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!listOpen) return;
    const onDown = (e: MouseEvent) => {
      if (!box.current?.contains(e.target as Node)) setListOpen(false);
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [listOpen]);
  const hits = useMemo(() => addSearchHits(caches, inTour, text), [caches, inTour, text]);
  const shown = listOpen && text.trim() !== "";
  const current = Math.min(active, hits.length - 1);
  const add = (code: string) => {
    onAdd(code);
    setText("");
    setListOpen(false);
    setActive(0);
  };
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      e.preventDefault();
      if (!shown) return setListOpen(true);
      const step = e.key === "ArrowDown" ? 1 : -1;
      if (hits.length > 0) setActive((current + step + hits.length) % hits.length);
    } else if (e.key === "Enter" && shown && current >= 0) {
      e.preventDefault();
      add(hits[current].gcCode);
    } else if (e.key === "Escape" && shown) {
      // the list closes first, the dialog with the next Escape
      e.preventDefault();
      e.stopPropagation();
      setListOpen(false);
    }
  };
  return (
    <div className="tour-add" ref={box}>
      <input
        className="modal-input"
        data-testid="tour-add-input"
        role="combobox"
        aria-expanded={shown}
        aria-controls="tour-add-list"
        aria-activedescendant={shown && current >= 0 ? `tour-add-hit-${current}` : undefined}
        value={text}
        placeholder={t.tourAddCachePlaceholder}
        onChange={(e) => {
          setText(e.target.value);
          setListOpen(true);
          setActive(0);
        }}
        onFocus={() => setListOpen(true)}
        onKeyDown={onKeyDown}
      />
      {shown && (
        <div className="tour-add-list" id="tour-add-list" role="listbox">
          {hits.length === 0 && <div className="tour-add-empty">{t.tourAddNoMatches}</div>}
          {hits.map((c, i) => {
            const badge = cacheTypeBadge(c.cacheType);
            return (
              <button
                key={c.gcCode}
                id={`tour-add-hit-${i}`}
                type="button"
                role="option"
                aria-selected={i === current}
                tabIndex={-1}
                className={i === current ? "tour-add-hit is-active" : "tour-add-hit"}
                onMouseEnter={() => setActive(i)}
                onClick={() => add(c.gcCode)}
              >
                <span className={`type-badge ${badge.colorClass}`}>{badge.short}</span>
                <span className="mono">{c.gcCode}</span>
                <span className="tour-add-name">{c.name}</span>
              </button>
            );
          })}
        </div>
      )}
    </div>
  );
}

/** Orders caches into a tour, shows its legs and map, shortens it and exports it. */
export function TourPlannerDialog(props: TourPlannerDialogProps) {
  const { tourCodes, homeCoords, onChangeTourCodes, onClose } = props;
  const t = useTexts();
  const lang = useLanguage();
  const onToast = useShowToast();
  // The name and the switches are kept between openings.
  const [name, setName] = useRememberedState("tour.name", "");
  const [fromHome, setFromHome] = useRememberedState("tour.fromHome", true);
  const [roundTrip, setRoundTrip] = useRememberedState("tour.roundTrip", false);
  const [keepFirst, setKeepFirst] = useRememberedState("tour.keepFirst", false);
  const [selected, setSelected] = useState<string | null>(null);
  const [savedKm, setSavedKm] = useState<number | null>(null);
  const [exporting, setExporting] = useState(false);
  const [copied, setCopied] = useState(false);
  const [drag, setDrag] = useState<{ from: number; to: number } | null>(null);
  const [panTo, setPanTo] = useState<TourPoint | null>(null);
  const [fitRequest, setFitRequest] = useState(0);
  const rows = useRef<HTMLDivElement>(null);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  // Only on opening (set during rendering, so the first frame has them): the name and the switch are the
  // user's while the dialog is open.
  const [opened, setOpened] = useState(false);
  if (!opened) {
    setOpened(true);
    if (name.trim() === "") setName(props.dbName ? `Tour ${props.dbName}` : "Geocaching Tour");
    if (!homeCoords) setFromHome(false);
  }
  useEffect(() => () => void (copiedTimer.current && clearTimeout(copiedTimer.current)), []);

  const byCode = useMemo(() => new Map(props.allCaches.map((c) => [c.gcCode, c])), [props.allCaches]);
  const stops = useMemo(() => tourCodes.map((code) => byCode.get(code)).filter((c): c is CacheRecord => c !== undefined), [tourCodes, byCode]);
  const inTour = useMemo(() => new Set(tourCodes), [tourCodes]);
  const start = fromHome && homeCoords ? homeCoords : null;
  const legs = useMemo(() => tourLegs<TourCache>(stops, start, roundTrip), [stops, start, roundTrip]);
  const codes = stops.map((s) => s.gcCode);
  const km = (v: number) => formatDistance(v, lang);

  const setStops = (next: string[]) => {
    onChangeTourCodes(next);
    setSavedKm(null);
  };
  const moveStop = (from: number, to: number) => setStops(moved(codes, from, to));
  const remove = (code: string) => {
    setStops(codes.filter((c) => c !== code));
    if (selected === code) setSelected(null);
  };
  const selectStop = (code: string, pan: boolean) => {
    setSelected(code);
    const c = byCode.get(code);
    if (pan && c) setPanTo({ lat: c.lat, lon: c.lon });
    if (!pan) {
      const row = [...(rows.current?.querySelectorAll<HTMLElement>(".tour-stop-row") ?? [])].find((r) => r.dataset.code === code);
      row?.scrollIntoView?.({ block: "nearest" });
    }
  };
  const optimize = () => {
    const r = optimizeTour(stops, { startPoint: start, roundTrip, keepFirstFixed: keepFirst });
    onChangeTourCodes(r.stops.map((s) => s.gcCode));
    setSavedKm(r.savedKm);
    onToast("success", r.savedKm > SHOWN_SAVING_KM ? t.tourOptimizedSavedToast(km(r.savedKm)) : t.tourOptimizedAlreadyBestToast);
  };
  const runExport = async (run: typeof exportTourGpx) => {
    setExporting(true);
    try {
      await run({ codes, tourName: name, dbName: props.dbName, lang, t, onToast });
    } finally {
      setExporting(false);
    }
  };
  const copy = async () => {
    if (!(await copyGcCodes(codes, t, onToast))) return;
    setCopied(true);
    if (copiedTimer.current) clearTimeout(copiedTimer.current);
    copiedTimer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };

  const startDrag = (from: number, e: React.PointerEvent) => {
    e.preventDefault();
    let to = from;
    setDrag({ from, to });
    const onMove = (ev: PointerEvent) => {
      const middles = [...(rows.current?.querySelectorAll<HTMLElement>(".tour-stop-row") ?? [])].map((r) => {
        const b = r.getBoundingClientRect();
        return b.top + b.height / 2;
      });
      to = dropIndex(middles, ev.clientY);
      setDrag({ from, to });
    };
    const onEnd = () => {
      window.removeEventListener("pointermove", onMove);
      window.removeEventListener("pointerup", onEnd);
      window.removeEventListener("pointercancel", onEnd);
      setDrag(null);
      if (to !== from) moveStop(from, to);
    };
    window.addEventListener("pointermove", onMove);
    window.addEventListener("pointerup", onEnd);
    window.addEventListener("pointercancel", onEnd);
  };

  const loadFilteredCount = Math.min(props.filteredCaches.length, FILTER_LOAD_LIMIT);
  const showSaving = savedKm !== null && savedKm > SHOWN_SAVING_KM;
  const legLine = (leg: number, bearing: number | null, cumulative: number) => `+${km(leg)}${bearing !== null ? ` ${compassPoint(bearing, lang)}` : ""} · Σ ${km(cumulative)}`;

  return (
    <Dialog backdropId="tour-backdrop" className="modal-card tour-modal" titleId="tour-modal-title" cardProps={{ "data-testid": "tour-dialog" }} onClose={onClose}>
        <DialogTitleBar titleId="tour-modal-title" icon={Route} closeLabel={t.close}>
            {t.tourModalTitle}
            {stops.length > 0 && <span className="tour-header-count">{`${t.tourStopsCount(stops.length)} · ${km(legs.totalKm)}`}</span>}
        </DialogTitleBar>
        <div className="tour-body">
          <div className="tour-side">
            <label className="tour-name">
              <span>{t.tourNameLabel}</span>
              <input className="modal-input" data-testid="tour-name" value={name} placeholder={t.tourNamePlaceholder} onChange={(e) => setName(e.target.value)} />
            </label>
            <div className="tour-load">
              {props.selectedGcCodes.length > 0 && (
                <button type="button" className="btn btn-secondary btn-xs" title={t.tourLoadSelectedTitle} onClick={() => setStops([...props.selectedGcCodes])}>
                  {t.tourLoadSelected(props.selectedGcCodes.length)}
                </button>
              )}
              <button
                type="button"
                className="btn btn-secondary btn-xs"
                title={t.tourLoadFilteredTitle}
                disabled={loadFilteredCount === 0}
                onClick={() => setStops(props.filteredCaches.slice(0, FILTER_LOAD_LIMIT).map((c) => c.gcCode))}
              >
                {t.tourLoadFiltered(loadFilteredCount)}
              </button>
              <button
                type="button"
                className="btn btn-secondary btn-xs"
                title={t.tourClearTitle}
                disabled={stops.length === 0}
                onClick={() => {
                  setStops([]);
                  setSelected(null);
                }}
              >
                {t.tourClearBtn}
              </button>
            </div>
            <AddSearch
              caches={props.allCaches}
              inTour={inTour}
              t={t}
              onAdd={(code) => {
                setStops([...codes, code]);
                setSelected(code);
              }}
            />
            <div className="tour-options">
              {homeCoords && (
                <label>
                  <input type="checkbox" checked={fromHome} onChange={(e) => setFromHome(e.target.checked)} /> {t.tourStartFromHome}
                </label>
              )}
              <label>
                <input type="checkbox" checked={roundTrip} onChange={(e) => setRoundTrip(e.target.checked)} /> {t.tourRoundTrip}
              </label>
              <label>
                <input type="checkbox" checked={keepFirst} onChange={(e) => setKeepFirst(e.target.checked)} /> {t.tourKeepFirstFixed}
              </label>
            </div>
            <div className="tour-actions">
              <button type="button" className="btn btn-primary btn-xs" title={t.tourOptimizeTitle} disabled={stops.length < 3} onClick={optimize}>
                <Sparkles size={13} aria-hidden />
                {t.tourOptimizeBtn}
              </button>
              <button type="button" className="btn btn-secondary btn-xs" title={t.tourReverseTitle} disabled={stops.length < 2} onClick={() => setStops([...codes].reverse())}>
                <ArrowUpDown size={13} aria-hidden />
                {t.tourReverseBtn}
              </button>
            </div>
            <div className="tour-stops" ref={rows} data-testid="tour-stops">
              {stops.length === 0 && <p className="tour-empty">{t.tourEmptyHint}</p>}
              {start && stops.length > 0 && (
                <div className="tour-start-row">
                  <Home size={13} aria-hidden /> {t.tourStartHomeRow}
                </div>
              )}
              {legs.stops.map((s, i) => {
                const c = s.cache;
                const classes = ["tour-stop-row"];
                if (c.gcCode === selected) classes.push("is-selected");
                if (drag && drag.to === i && drag.from !== i) classes.push("is-drop-target");
                if (drag && drag.from === i) classes.push("is-dragged");
                return (
                  <div key={c.gcCode} className={classes.join(" ")} data-code={c.gcCode} onClick={() => selectStop(c.gcCode, true)}>
                    <span className="tour-drag-handle" title={t.tourDragHandleTitle} onPointerDown={(e) => startDrag(i, e)}>
                      <GripVertical size={13} aria-hidden />
                    </span>
                    <span className="tour-stop-number" ref={(el) => el?.style.setProperty("--marker-color", cacheTypeBadge(c.cacheType).hex)}>
                      {i + 1}
                    </span>
                    <span className="tour-stop-text">
                      <span>
                        <span className="mono">{c.gcCode}</span> {c.name}
                      </span>
                      <small>
                        {`D ${formatRating(c.difficulty)} / T ${formatRating(c.terrain)}`}
                        {s.legKm !== null && ` · ${legLine(s.legKm, s.bearingDeg, s.cumulativeKm)}`}
                      </small>
                    </span>
                    <span className="tour-stop-buttons" onClick={(e) => e.stopPropagation()}>
                      <button type="button" className="icon-btn" title={t.tourMoveUp} aria-label={t.tourMoveUp} disabled={i === 0} onClick={() => moveStop(i, i - 1)}>
                        <ArrowUp size={13} aria-hidden />
                      </button>
                      <button type="button" className="icon-btn" title={t.tourMoveDown} aria-label={t.tourMoveDown} disabled={i === stops.length - 1} onClick={() => moveStop(i, i + 1)}>
                        <ArrowDown size={13} aria-hidden />
                      </button>
                      <button type="button" className="icon-btn" title={t.tourRemoveStop} aria-label={t.tourRemoveStop} onClick={() => remove(c.gcCode)}>
                        <Trash2 size={13} aria-hidden />
                      </button>
                    </span>
                  </div>
                );
              })}
              {legs.returnLegKm !== null && (
                <div className="tour-return-row">{`${t.tourReturnLegLabel}: ${legLine(legs.returnLegKm, legs.returnBearingDeg, legs.totalKm)}`}</div>
              )}
            </div>
          </div>
          <div className="tour-map-pane">
            <TourMap
              legs={legs}
              start={start}
              roundTrip={roundTrip}
              selectedCode={selected}
              fitKey={`${codes.join(",")}|${fromHome}`}
              fitRequest={fitRequest}
              panTo={panTo}
              legText={km}
              t={t}
              onSelect={(code) => selectStop(code, false)}
            />
            {stops.length > 0 && (
              <button type="button" className="icon-btn tour-fit-btn" title={t.tourFitMapTitle} aria-label={t.tourFitMapTitle} onClick={() => setFitRequest((n) => n + 1)}>
                <Maximize2 size={14} aria-hidden />
              </button>
            )}
          </div>
        </div>
        <div className="tour-summary" data-testid="tour-summary">
          <span>
            {t.tourSummaryStops}: <strong>{stops.length}</strong>
          </span>
          <span>
            {t.tourSummaryDistance}: <strong>{km(legs.totalKm)}</strong>
          </span>
          <span>
            {t.tourSummaryWalkTime}: <strong>{`~${formatDuration(legs.walkMinutes, lang)}`}</strong>
          </span>
          {showSaving && (
            <span className="tour-saved">
              {t.tourSummarySaved}: <strong>{`\u2212${km(savedKm)}`}</strong>
            </span>
          )}
        </div>
        <div className="modal-footer">
          <button type="button" className="btn btn-secondary btn-sm" disabled={stops.length === 0} onClick={() => void copy()}>
            <Copy size={13} aria-hidden />
            {copied ? t.statsCopiedShort : t.tourCopyCodesBtn}
          </button>
          <button type="button" className="btn btn-secondary btn-sm" disabled={stops.length === 0 || exporting} onClick={() => void runExport(exportTourHtml)}>
            <FileDown size={13} aria-hidden />
            {t.tourExportHtmlBtn}
          </button>
          <button type="button" className="btn btn-primary btn-sm" disabled={stops.length === 0 || exporting} onClick={() => void runExport(exportTourGpx)}>
            <FileDown size={13} aria-hidden />
            {t.tourExportGpxBtn}
          </button>
        </div>
    </Dialog>
  );
}
