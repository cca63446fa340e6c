// One table cell per column for one cache. Every stored text is rendered as
// text, never as markup.
import type { ReactNode } from "react";
import { Check, CircleCheck, CircleX, Copy, Crosshair, Flag, Heart, MapPin, StickyNote, TriangleExclamationPoint } from "lucide-react";
import type { CacheRecord } from "../domain/cacheRecord";
import type { UiTextTable } from "../i18n/uiTexts";
import { formatDdm, type LatLon } from "../domain/coordinates";
import { cacheTypeBadge, hasUsableCoords } from "../domain/cacheTypes";
import { haversineKm, initialBearing } from "../domain/geo";
import { datePrefix } from "../domain/logs";
import { formatBearing, formatDistance, formatElevation, formatRating } from "../domain/numbers";
import { monoColumns, type ColumnDef } from "./columns";
import { EmptyMark, LogAmpel } from "./LogAmpel";

export interface CellContext {
  lang: string;
  t: UiTextTable;
  refPoint: LatLon | null;
  copiedKey: string | null;
  onCopyText: (key: string, text: string) => void;
  onToggleUserFlag: (code: string, value: boolean) => void;
}

interface Cell {
  content: ReactNode;
  title?: string;
}

const stop = (e: { stopPropagation: () => void }) => e.stopPropagation();

function ellipsis(text: string): ReactNode {
  return <span className="cell-ellipsis">{text}</span>;
}

/** A nullable text: "–" for null, an empty text stays empty. */
function nullableText(text: string | null): Cell {
  return text === null ? { content: "–", title: "" } : { content: ellipsis(text), title: text };
}

/** A text where null and empty both read "–". */
function filledText(text: string | null): Cell {
  return text ? { content: ellipsis(text), title: text } : { content: "–", title: "" };
}

function statusCell(c: CacheRecord, t: UiTextTable): Cell {
  if (c.found) return { content: <CircleCheck size={14} className="status-icon found" />, title: t.statusFound };
  if (c.archived) return { content: <CircleX size={14} className="status-icon archived" />, title: t.statusArchived };
  if (c.available) return { content: <span className="status-dot active" />, title: t.statusActive };
  return { content: <TriangleExclamationPoint size={14} className="status-icon disabled" />, title: t.statusDisabled };
}

function flagCell(c: CacheRecord, ctx: CellContext): Cell {
  const label = c.userFlag ? ctx.t.userFlagRemoveTooltip : ctx.t.userFlagSetTooltip;
  return {
    content: (
      <button
        type="button"
        className={`flag-toggle-btn${c.userFlag ? " is-flagged" : ""}`}
        aria-pressed={c.userFlag}
        aria-label={label}
        title={label}
        tabIndex={-1}
        onClick={(e) => {
          stop(e);
          ctx.onToggleUserFlag(c.gcCode, !c.userFlag);
        }}
      >
        <Flag size={13} />
      </button>
    ),
  };
}

function nameCell(c: CacheRecord): Cell {
  const note = c.personalNote && c.personalNote.trim() ? c.personalNote : null;
  return {
    content: (
      <span className="cell-name-wrap">
        {ellipsis(c.name)}
        {note && (
          <span className="name-note-icon" title={note}>
            <StickyNote size={12} />
          </span>
        )}
      </span>
    ),
    title: c.name,
  };
}

function correctedCell(c: CacheRecord, t: UiTextTable): Cell {
  const orig = c.origLat !== null && c.origLon !== null ? `\n${t.corrCoordsOrigLabel}: ${formatDdm(c.origLat, c.origLon)}` : "";
  return {
    content: c.hasCorrectedCoords ? (
      <span className="corr-pill">
        <Crosshair size={12} />
      </span>
    ) : (
      <EmptyMark />
    ),
    title: t.colCorrTitle + orig,
  };
}

/** The distance and bearing columns share their guard: a reference point and usable coordinates. */
function fromRefCell(c: CacheRecord, ctx: CellContext, kind: "distance" | "bearing"): Cell {
  if (!ctx.refPoint) return { content: <EmptyMark />, title: ctx.t.colDistanceNoHomeHint };
  if (!hasUsableCoords(c)) return { content: <EmptyMark /> };
  const { lat, lon } = ctx.refPoint;
  const bearing = formatBearing(initialBearing(lat, lon, c.lat, c.lon), ctx.lang);
  if (kind === "bearing") return { content: bearing, title: bearing };
  const distance = formatDistance(haversineKm(lat, lon, c.lat, c.lon), ctx.lang);
  return { content: distance, title: `${distance} · ${bearing}` };
}

function coordsCell(c: CacheRecord, ctx: CellContext): Cell {
  if (!hasUsableCoords(c)) return { content: <EmptyMark /> };
  const key = `row-${c.gcCode}`;
  const ddm = formatDdm(c.lat, c.lon);
  return {
    content: (
      <button
        type="button"
        className="coord-copy-btn"
        title={ctx.t.copyCoordsTooltip}
        tabIndex={-1}
        onClick={(e) => {
          stop(e);
          ctx.onCopyText(key, ddm);
        }}
      >
        {ddm} {ctx.copiedKey === key ? <Check size={12} className="copy-ok" /> : <Copy size={12} className="copy-hover" />}
      </button>
    ),
  };
}

function dateCell(text: string | null, prefixOnly: boolean): Cell {
  const shown = prefixOnly ? (datePrefix(text) ?? text) : text;
  return { content: shown ? shown : "–", title: prefixOnly ? (text ?? "") : undefined };
}

function cellOf(col: ColumnDef, c: CacheRecord, ctx: CellContext): Cell {
  const { t } = ctx;
  switch (col.id) {
    case "status":
      return statusCell(c, t);
    case "userFlag":
      return flagCell(c, ctx);
    case "gcCode":
      return { content: c.gcCode };
    case "name":
      return nameCell(c);
    case "cacheType": {
      const badge = cacheTypeBadge(c.cacheType);
      return { content: <span className={`type-badge ${badge.colorClass}`}>{badge.short}</span>, title: c.cacheType };
    }
    case "difficulty":
    case "terrain":
      return { content: formatRating(c[col.id]) };
    case "container":
      return { content: ellipsis(c.container), title: c.container };
    case "waypointCount":
      return {
        content: c.waypointCount > 0 ? (
          <span className="wp-pill">
            <MapPin size={10} />
            {c.waypointCount}
          </span>
        ) : (
          <EmptyMark />
        ),
        title: t.wpTooltip(c.waypointCount),
      };
    case "favoritePoints":
      return {
        content:
          c.favoritePoints === null ? (
            <EmptyMark />
          ) : (
            <span className="fav-pill">
              <Heart size={10} className="fav-icon" />
              {c.favoritePoints}
            </span>
          ),
        title: t.colFavTitle,
      };
    case "correctedCoords":
      return correctedCell(c, t);
    case "recentLogs":
      return { content: <LogAmpel cache={c} t={t} /> };
    case "distance":
    case "bearing":
      return fromRefCell(c, ctx, col.id);
    case "elevation": {
      if (c.elevation === null || !Number.isFinite(c.elevation)) return { content: <EmptyMark /> };
      const text = formatElevation(c.elevation, ctx.lang);
      return { content: text, title: `${text} ${t.elevationUnitFull}` };
    }
    case "coords":
      return coordsCell(c, ctx);
    case "lat":
    case "lon": {
      if (!hasUsableCoords(c)) return { content: <EmptyMark /> };
      const text = c[col.id].toFixed(6);
      return { content: ellipsis(text), title: text };
    }
    case "owner":
    case "placedBy":
    case "country":
    case "state":
      return nullableText(c[col.id]);
    case "placedDate":
    case "lastFoundDate":
      return dateCell(c[col.id], false);
    case "foundDate":
    case "importedAt":
      return dateCell(c[col.id], true);
    case "logCount":
      return { content: c.logCount > 0 ? c.logCount : <EmptyMark /> };
    case "userData1":
    case "userData2":
    case "userData3":
    case "userData4":
    case "personalNote":
      return filledText(c[col.id]);
    default:
      return { content: null };
  }
}

/** The table data cell of one column for one cache. */
export function renderCacheCell(col: ColumnDef, cache: CacheRecord, ctx: CellContext): ReactNode {
  const { content, title } = cellOf(col, cache, ctx);
  const className = monoColumns.has(col.id) ? `${col.className} mono` : col.className;
  return (
    <td key={col.id} className={className} title={title || undefined}>
      {content}
    </td>
  );
}
