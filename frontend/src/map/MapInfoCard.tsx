import { useEffect, useRef, useState } from "react";
import { Check, ChevronLeft, ChevronRight, Copy, ExternalLink, Heart, X } from "lucide-react";
import type { CacheRecord } from "../domain/cacheRecord";
import { cacheTypeBadge } from "../domain/cacheTypes";
import { formatDdm } from "../domain/coordinates";
import { haversineKm, initialBearing } from "../domain/geo";
import { formatBearing, formatDistance, formatRating } from "../domain/numbers";
import type { UiTextTable } from "../i18n/uiTexts";
import { formatFoundDate } from "./mapMath";
import type { PointLatLon } from "./types";

interface Props {
  cache: CacheRecord;
  stack: CacheRecord[] | null;
  stackFannedOut: boolean;
  refPoint: PointLatLon | null;
  childWaypointCount: number | null;
  lang: string;
  t: UiTextTable;
  onSelectCode: (code: string | null) => void;
  onExpandStack: () => void;
  onShowInTable: (code: string) => void;
  onEdit: () => void;
  onOpenListing: (url: string) => void;
}

/** The card of the selected cache over the map. */
export function MapInfoCard({ cache, stack, stackFannedOut, refPoint, childWaypointCount, lang, t, ...on }: Props) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);
  const badge = cacheTypeBadge(cache.cacheType);
  const located = Number.isFinite(cache.lat) && Number.isFinite(cache.lon);
  const coords = located ? formatDdm(cache.lat, cache.lon) : "–";
  const index = stack ? Math.max(0, stack.findIndex((c) => c.gcCode === cache.gcCode)) : 0;
  const step = (delta: number) => {
    if (!stack) return;
    on.onSelectCode(stack[(index + delta + stack.length) % stack.length].gcCode);
  };
  const copy = () => {
    navigator.clipboard?.writeText(coords).then(
      () => {
        setCopied(true);
        if (timer.current) clearTimeout(timer.current);
        timer.current = setTimeout(() => setCopied(false), 1500);
      },
      () => undefined,
    );
  };
  return (
    <div className="map-info-card" data-testid="map-info-card">
      {stack && stack.length > 1 && (
        <div className="map-card-stack">
          <button type="button" className="icon-btn" title={t.mapStackPrevTitle} onClick={() => step(-1)}>
            <ChevronLeft size={14} aria-hidden />
          </button>
          <span className="map-card-stack-counter">{t.mapStackCounter(index + 1, stack.length)}</span>
          <button type="button" className="icon-btn" title={t.mapStackNextTitle} onClick={() => step(1)}>
            <ChevronRight size={14} aria-hidden />
          </button>
          {!stackFannedOut && (
            <button type="button" className="btn btn-small" onClick={on.onExpandStack}>
              {t.mapStackExpandBtn}
            </button>
          )}
        </div>
      )}
      <div className="map-card-header">
        <div className="map-card-title-row">
          <span className="map-card-code">{cache.gcCode}</span>
          <span className={`badge ${badge.colorClass}`}>{badge.short}</span>
          <span className="pill">
            {formatRating(cache.difficulty)}/{formatRating(cache.terrain)}
          </span>
          {cache.found && <span className="pill pill-found">{t.statusFound}</span>}
          <button type="button" className="icon-btn map-card-close" aria-label={t.cancel} onClick={() => on.onSelectCode(null)}>
            <X size={14} aria-hidden />
          </button>
        </div>
        <div className="map-card-name">{cache.name}</div>
      </div>
      <div className="map-card-meta">
        <span>{cache.container}</span>
        {cache.owner && <span>· {cache.owner}</span>}
        {cache.favoritePoints !== null && (
          <span className="pill" title={t.colFavTitle}>
            <Heart size={11} aria-hidden /> {cache.favoritePoints}
          </span>
        )}
        {refPoint && located && (
          <span className="pill map-card-distance">
            {formatDistance(haversineKm(refPoint.lat, refPoint.lon, cache.lat, cache.lon), lang)} ·{" "}
            {formatBearing(initialBearing(refPoint.lat, refPoint.lon, cache.lat, cache.lon), lang)}
          </span>
        )}
        {childWaypointCount !== null && <span>{t.mapChildWaypointsLoaded(childWaypointCount)}</span>}
      </div>
      {(cache.found || cache.foundDate) && (
        <div className="map-card-found" title={cache.foundDate ?? undefined}>
          {t.detailFoundDate}: {formatFoundDate(cache.foundDate)}
        </div>
      )}
      <button type="button" className="map-card-coords" onClick={copy}>
        {copied ? <Check size={12} aria-hidden /> : <Copy size={12} aria-hidden />} {coords}
      </button>
      <div className="map-card-actions">
        <button type="button" className="btn btn-primary btn-small" onClick={() => on.onShowInTable(cache.gcCode)}>
          {t.mapShowInTable}
        </button>
        <button type="button" className="btn btn-small" onClick={on.onEdit}>
          {t.edit}
        </button>
        {cache.url && (
          <button type="button" className="icon-btn" title={t.openListing} onClick={() => on.onOpenListing(cache.url!)}>
            <ExternalLink size={14} aria-hidden />
          </button>
        )}
      </div>
    </div>
  );
}
