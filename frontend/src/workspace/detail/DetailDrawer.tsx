import { useEffect, useState, type ReactNode } from "react";
import { Check, Copy, Crosshair, Eye, EyeOff, ExternalLink, Heart, MapPin, Mountain, Pencil, Plus, RefreshCw, Trash2, X } from "lucide-react";
import type { CacheRecord } from "../../domain/cacheRecord";
import { AttributeIcon } from "../../attributes/AttributeIcon";
import { attributeName } from "../../attributes/catalog";
import { cacheTypeBadge, hasUsableCoords } from "../../domain/cacheTypes";
import { formatDdm, formatDecimalCoords, type LatLon } from "../../domain/coordinates";
import { haversineKm, initialBearing } from "../../domain/geo";
import { isListingUrl } from "../../domain/listingUrl";
import { formatBearing, formatDistance, formatElevation, formatRating } from "../../domain/numbers";
import { htmlToText, rot13Text } from "../../domain/text";
import { foundDateText, logTone, regionText } from "./detailFormat";
import { PersonalNoteSection } from "./PersonalNoteSection";
import { useDetailData } from "./useDetailData";
import { useTexts } from "../../ui/context/TextsContext";

export type EditTab = "general" | "waypoints" | "attributes" | "userdata";

export interface DetailDrawerProps {
  selectedCache: CacheRecord;
  activeDbPath: string | null;
  refPoint: LatLon | null;
  refPointIsCustom: boolean;
  copiedKey: string | null;
  lang: string;
  onCopyText: (key: string, text: string) => void;
  onEditCache?: (cache: CacheRecord, tab: EditTab) => void;
  onClose: () => void;
  onShowOnMap?: (code: string) => void;
  onOpenListing: (url: string) => void;
  onDeleteCache: (code: string) => void;
  onSavePersonalNote: (code: string, note: string | null) => Promise<boolean>;
}

const SHOWN_LOGS = 5;

function Kv({ label, children, title }: { label: string; children: ReactNode; title?: string }) {
  return (
    <div className="detail-kv">
      <span className="kv-label">{label}</span>
      <span className="kv-val" title={title}>
        {children}
      </span>
    </div>
  );
}

function SectionHead({ label, action }: { label: string; action?: ReactNode }) {
  return (
    <div className="section-header-row">
      <span className="section-label">{label}</span>
      {action}
    </div>
  );
}

/** The panel beside the table with everything about the selected cache; markup is never rendered. */
export function DetailDrawer(p: DetailDrawerProps) {
  const { selectedCache: cache, lang, copiedKey } = p;
  const t = useTexts();
  const data = useDetailData(cache, p.activeDbPath);
  const [allLogs, setAllLogs] = useState(false);
  const [hintShown, setHintShown] = useState(false);
  const [decoded, setDecoded] = useState(false);
  const { gcCode, waypointCount, logCount, attributeCount } = cache;
  useEffect(() => {
    setHintShown(false);
    setDecoded(false);
  }, [gcCode]);
  useEffect(() => setAllLogs(false), [gcCode, waypointCount, logCount, attributeCount, p.activeDbPath]);

  const edit = (tab: EditTab) => p.onEditCache?.(cache, tab);
  const editLink = (tab: EditTab) => (
    <button type="button" className="btn-link" disabled={!p.onEditCache} onClick={() => edit(tab)}>
      <Pencil size={12} aria-hidden /> {t.edit}
    </button>
  );
  const detail = data.detail && data.detail.gcCode === gcCode ? data.detail : null;
  const shortDesc = detail?.shortDescription ? htmlToText(detail.shortDescription) : "";
  const longDesc = detail?.longDescription ? htmlToText(detail.longDescription) : "";
  const usable = hasUsableCoords(cache);
  const badge = cacheTypeBadge(cache.cacheType);
  const region = regionText(cache.state, cache.country);
  const listing = isListingUrl(cache.url) ? cache.url : null;
  const userData = ([cache.userData1, cache.userData2, cache.userData3, cache.userData4] as Array<string | null>)
    .map((v, i) => [i + 1, v] as const)
    .filter(([, v]) => v !== null && v !== "");
  const logs = allLogs ? data.logs : data.logs.slice(0, SHOWN_LOGS);
  const copyChip = (key: string, text: string) => (
    <button type="button" className="coord-chip mono" onClick={() => p.onCopyText(key, text)}>
      <span>{text}</span>
      {copiedKey === key ? <Check size={12} aria-hidden /> : <Copy size={12} aria-hidden />}
    </button>
  );

  return (
    <>
      <div className="detail-header">
        <div className="detail-heading">
          <div className="detail-code-row">
            <span className="mono detail-code">{gcCode}</span>
            <span className={`type-badge ${badge.colorClass}`}>{cache.cacheType}</span>
            {cache.found && <span className="status-pill found">{t.statusFound}</span>}
            {cache.archived && <span className="status-pill archived">{t.statusArchived}</span>}
            {!cache.available && !cache.archived && <span className="status-pill disabled">{t.statusDisabled}</span>}
          </div>
          <div className="detail-title">{cache.name}</div>
        </div>
        <div className="detail-header-btns">
          <button type="button" className="icon-btn" title={t.edit} aria-label={t.edit} disabled={!p.onEditCache} onClick={() => edit("general")}>
            <Pencil size={14} aria-hidden />
          </button>
          <button type="button" className="icon-btn detail-close" title={t.closeDetails} aria-label={t.closeDetails} onClick={p.onClose}>
            <X size={15} aria-hidden />
          </button>
        </div>
      </div>
      <div className="detail-body">
        <div className="detail-grid">
          <Kv label={t.detailDT}>
            {formatRating(cache.difficulty)} / {formatRating(cache.terrain)}
          </Kv>
          <Kv label={t.detailSize}>{cache.container}</Kv>
          <Kv label={t.detailOwner}>{cache.owner ?? "–"}</Kv>
          {cache.placedBy && cache.placedBy !== cache.owner && <Kv label={t.colPlacedBy}>{cache.placedBy}</Kv>}
          <Kv label={t.detailRegion}>{region || "–"}</Kv>
          <Kv label={t.detailFavoritePoints}>
            {cache.favoritePoints === null ? (
              "–"
            ) : (
              <span className="fav-detail-val">
                <Heart size={12} aria-hidden />
                {cache.favoritePoints}
              </span>
            )}
          </Kv>
          <Kv label={t.colPlaced}>{cache.placedDate ?? "–"}</Kv>
          {cache.elevation !== null && Number.isFinite(cache.elevation) && (
            <Kv label={t.detailElevation}>
              <Mountain size={12} aria-hidden /> {formatElevation(cache.elevation, lang)} {t.elevationUnitFull}
            </Kv>
          )}
          {(cache.found || (cache.foundDate ?? "") !== "") && (
            <Kv label={t.detailFoundDate} title={cache.foundDate ?? undefined}>
              <span className="detail-found-date-val">{foundDateText(cache.foundDate) || "–"}</span>
            </Kv>
          )}
          {p.refPoint && usable && (
            <Kv label={`${t.detailDistance} (${p.refPointIsCustom ? t.detailDistanceFromCenter : t.detailDistanceFromHome})`}>
              {formatDistance(haversineKm(p.refPoint.lat, p.refPoint.lon, cache.lat, cache.lon), lang)} ·{" "}
              {formatBearing(initialBearing(p.refPoint.lat, p.refPoint.lon, cache.lat, cache.lon), lang)}
            </Kv>
          )}
        </div>

        {usable && (
          <div className="detail-section">
            <SectionHead
              label={t.detailCoords}
              action={
                cache.hasCorrectedCoords && (
                  <span className="corr-detail-badge">
                    <Crosshair size={11} aria-hidden /> {t.detailCorrectedBadge}
                  </span>
                )
              }
            />
            <div className="coord-list">
              {copyChip("detail-ddm", formatDdm(cache.lat, cache.lon))}
              {copyChip("detail-dd", formatDecimalCoords(cache.lat, cache.lon))}
            </div>
            {cache.hasCorrectedCoords && cache.origLat !== null && cache.origLon !== null && (
              <div className="orig-coords-hint mono">
                {t.corrCoordsOrigLabel}: {formatDdm(cache.origLat, cache.origLon)}
              </div>
            )}
          </div>
        )}

        <div className="detail-section">
          <SectionHead label={t.detailWaypoints(data.waypoints.length)} action={editLink("waypoints")} />
          {data.waypointsLoading ? (
            <div className="hint-box muted">{t.loadingWaypoints}</div>
          ) : data.waypoints.length > 0 ? (
            <div className="wp-list">
              {data.waypoints.map((w) => (
                <div className="wp-card" key={w.code}>
                  <div className="wp-card-top">
                    <span className="mono wp-code">{w.code}</span>
                    <span className="wp-type-badge">{w.waypointType}</span>
                  </div>
                  <div className="wp-name">{w.name}</div>
                  <button type="button" className="wp-coord-btn mono" title={t.copyWpCoordsTooltip} onClick={() => p.onCopyText(`wp-${w.code}`, formatDdm(w.lat, w.lon))}>
                    {formatDdm(w.lat, w.lon)}
                  </button>
                  {w.comment && <div className="wp-comment">{w.comment}</div>}
                </div>
              ))}
            </div>
          ) : (
            <button type="button" className="userdata-empty-btn" disabled={!p.onEditCache} onClick={() => edit("waypoints")}>
              <Plus size={13} aria-hidden /> {t.wpAddBtn}
            </button>
          )}
        </div>

        <PersonalNoteSection gcCode={gcCode} note={cache.personalNote} copiedKey={copiedKey} onCopyText={p.onCopyText} onSavePersonalNote={p.onSavePersonalNote} />

        <div className="detail-section">
          <SectionHead label={t.detailUserData} action={editLink("userdata")} />
          {userData.length > 0 ? (
            <div className="userdata-detail-list">
              {userData.map(([i, v]) => (
                <div className="userdata-detail-item" key={i}>
                  <span className="kv-label">{t.userDataField(i)}</span>
                  <div className="userdata-detail-val">{v}</div>
                </div>
              ))}
            </div>
          ) : (
            <button type="button" className="userdata-empty-btn" disabled={!p.onEditCache} onClick={() => edit("userdata")}>
              {t.addUserData}
            </button>
          )}
        </div>

        {cache.encodedHints && (
          <div className="detail-section">
            <SectionHead
              label={t.detailHint}
              action={
                <div className="hint-actions">
                  <button type="button" className="btn-link hint-toggle" onClick={() => setHintShown((s) => !s)}>
                    {hintShown ? <EyeOff size={12} aria-hidden /> : <Eye size={12} aria-hidden />} {hintShown ? t.hintHide : t.hintShow}
                  </button>
                  {hintShown && (
                    <button type="button" className="btn-link hint-rot13" title={t.hintRot13Title} onClick={() => setDecoded((d) => !d)}>
                      <RefreshCw size={12} aria-hidden /> ROT13
                    </button>
                  )}
                </div>
              }
            />
            {hintShown ? (
              <div className="hint-box">{decoded ? rot13Text(cache.encodedHints) : cache.encodedHints}</div>
            ) : (
              <div className="hint-box muted">{t.hintHiddenNotice}</div>
            )}
          </div>
        )}

        <div className="detail-section">
          <SectionHead label={t.detailAttributes(data.attributes.length)} action={editLink("attributes")} />
          {data.attributes.length > 0 ? (
            <div className="attr-icon-grid">
              {data.attributes.map((a) => (
                <AttributeIcon
                  key={`${a.attributeId}-${a.inc}`}
                  id={a.attributeId}
                  inc={a.inc}
                  size={32}
                  title={`${a.inc ? "✓ " : "✕ "}${attributeName(a.attributeId, a.name, lang)}`}
                />
              ))}
            </div>
          ) : (
            <button type="button" className="userdata-empty-btn" disabled={!p.onEditCache} onClick={() => edit("attributes")}>
              {t.editTabAttributes}
            </button>
          )}
        </div>

        {(shortDesc.trim() !== "" || longDesc.trim() !== "") && (
          <div className="detail-section">
            <SectionHead label={t.detailDescription} />
            <div className="description-box">
              {shortDesc.trim() !== "" && <div className="desc-short">{shortDesc}</div>}
              {longDesc.trim() !== "" && <div className="desc-long">{longDesc}</div>}
            </div>
          </div>
        )}

        {(data.logsLoading || data.logs.length > 0) && (
          <div className="detail-section">
            <SectionHead label={t.detailLogs(data.logs.length)} />
            {data.logsLoading ? (
              <div className="hint-box muted">{t.loadingLogs}</div>
            ) : (
              <div className="logs-list">
                {logs.map((l, i) => (
                  <div className="log-card" key={`${l.logId}-${i}`}>
                    <div className="log-card-header">
                      <span className={`log-type-pill ${logTone(l.logType)}`}>{l.logType}</span>
                      <span className="log-finder">{l.finder}</span>
                      <span className="log-date mono">{l.logDate.slice(0, 10)}</span>
                    </div>
                    <div className="log-text">{l.encoded ? rot13Text(l.text) : l.text}</div>
                    {l.logLat !== null && l.logLon !== null && <div className="log-coords mono">{formatDdm(l.logLat, l.logLon)}</div>}
                  </div>
                ))}
                {!allLogs && data.logs.length > SHOWN_LOGS && (
                  <button type="button" className="btn btn-secondary btn-xs show-more-logs" onClick={() => setAllLogs(true)}>
                    {t.showMoreLogs(data.logs.length)}
                  </button>
                )}
              </div>
            )}
          </div>
        )}
      </div>
      <div className="detail-footer">
        <button type="button" className="btn btn-primary btn-sm" disabled={!p.onEditCache} onClick={() => edit("general")}>
          <Pencil size={13} aria-hidden /> {t.edit}
        </button>
        <button type="button" className="btn btn-secondary btn-sm" title={t.ctxShowOnMap} aria-label={t.ctxShowOnMap} disabled={!p.onShowOnMap} onClick={() => p.onShowOnMap?.(gcCode)}>
          <MapPin size={13} aria-hidden />
        </button>
        {listing && (
          <button type="button" className="btn btn-secondary btn-sm detail-listing-btn" title={t.openListing} aria-label={t.openListing} onClick={() => p.onOpenListing(listing)}>
            <ExternalLink size={13} aria-hidden />
          </button>
        )}
        <span className="toolbar-spacer" />
        <button type="button" className="btn btn-danger btn-sm detail-delete" onClick={() => p.onDeleteCache(gcCode)}>
          <Trash2 size={13} aria-hidden /> {t.remove}
        </button>
      </div>
    </>
  );
}
