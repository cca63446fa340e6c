import type { ReactNode } from "react";
import { ArrowRightLeft, Check, Compass, Copy, ExternalLink, Eye, Flag, House, MapPin, Pencil, Route, Trash2, X, type LucideIcon } from "lucide-react";
import type { CacheRecord } from "../domain/cacheRecord";
import { formatDdm, formatDecimalCoords } from "../domain/coordinates";
import { isListingUrl } from "../domain/listingUrl";
import { useOverlay } from "../ui/overlay/overlayStore";
import { useTexts } from "../ui/context/TextsContext";

export interface RowMenuActions {
  onSelectCode: (code: string) => void;
  onEditCache?: (cache: CacheRecord, tab: "general") => void;
  onShowOnMap?: (code: string) => void;
  onRadiusFilterFromCache: (cache: CacheRecord) => void;
  onSetHomeCoords: (cache: CacheRecord) => void;
  onPlanTour?: (codes: string[]) => void;
  onTransferCaches?: (codes: string[]) => void;
  onToggleUserFlag: (code: string, flag: boolean) => void;
  onBulkSetUserFlag: (codes: string[], flag: boolean) => void;
  onOpenListing: (url: string) => void;
  onDeleteCache: (code: string) => void;
  onDeleteCaches: (codes: string[]) => void;
}

interface Props extends RowMenuActions {
  x: number;
  y: number;
  cache: CacheRecord;
  caches: CacheRecord[];
  checkedCodes: string[];
  onClose: () => void;
  onCopyText: (key: string, text: string) => void;
  onToggleSingleCheck: (code: string) => void;
  onClearSelection: () => void;
}

function Item({ icon: Icon, label, danger, disabled, onClick }: { icon: LucideIcon; label: string; danger?: boolean; disabled?: boolean; onClick: () => void }) {
  return (
    <button type="button" className={`context-menu-item${danger ? " danger" : ""}`} disabled={disabled} onClick={onClick}>
      <Icon size={13} aria-hidden />
      <span>{label}</span>
    </button>
  );
}

/** The right-click menu of a row: one cache, or the whole checked selection when the row belongs to it. */
export function RowContextMenu(p: Props) {
  useOverlay();
  const { cache, checkedCodes } = p;
  const t = useTexts();
  const checked = new Set(checkedCodes);
  const multi = checked.size > 1 && checked.has(cache.gcCode);
  // Every entry closes the menu before it acts.
  const run = (action: () => void) => () => {
    p.onClose();
    action();
  };
  let body: ReactNode;
  if (multi) {
    const n = checked.size;
    const inListOrder = p.caches.filter((c) => checked.has(c.gcCode));
    body = (
      <>
        <div className="context-menu-header">
          <span className="context-menu-title">{t.ctxMultiHeader(n)}</span>
          <span className="context-menu-subtitle">{t.ctxMultiSub}</span>
        </div>
        <div className="context-menu-divider" />
        <Item icon={Copy} label={t.ctxCopyAllCodes(n)} onClick={run(() => p.onCopyText("ctx-multi-codes", inListOrder.map((c) => c.gcCode).join("\n")))} />
        <Item
          icon={Copy}
          label={t.ctxCopyAllCoords}
          onClick={run(() => p.onCopyText("ctx-multi-ddm", inListOrder.map((c) => `${c.gcCode}  ${formatDdm(c.lat, c.lon)}`).join("\n")))}
        />
        <Item icon={Route} label={t.ctxPlanTourMulti(n)} disabled={!p.onPlanTour} onClick={run(() => p.onPlanTour?.([...checkedCodes]))} />
        <Item icon={ArrowRightLeft} label={t.ctxTransferCaches} disabled={!p.onTransferCaches} onClick={run(() => p.onTransferCaches?.([...checkedCodes]))} />
        <Item icon={Flag} label={t.ctxSetUserFlagMulti(n)} onClick={run(() => p.onBulkSetUserFlag([...checkedCodes], true))} />
        <Item icon={Flag} label={t.ctxClearUserFlagMulti(n)} onClick={run(() => p.onBulkSetUserFlag([...checkedCodes], false))} />
        <Item icon={X} label={t.clearSelection} onClick={run(p.onClearSelection)} />
        <div className="context-menu-divider" />
        <Item icon={Trash2} label={t.ctxDeleteSelected(n)} danger onClick={run(() => p.onDeleteCaches([...checkedCodes]))} />
      </>
    );
  } else {
    const code = cache.gcCode;
    const listing = isListingUrl(cache.url) ? cache.url : null;
    body = (
      <>
        <div className="context-menu-header">
          <span className="mono">{code}</span>
          <span className="context-menu-subtitle" title={cache.name}>
            {cache.name}
          </span>
        </div>
        <div className="context-menu-divider" />
        <Item icon={Eye} label={t.ctxShowDetails} onClick={run(() => p.onSelectCode(code))} />
        <Item icon={Pencil} label={t.ctxEditCache} disabled={!p.onEditCache} onClick={run(() => p.onEditCache?.(cache, "general"))} />
        <Item icon={MapPin} label={t.ctxShowOnMap} disabled={!p.onShowOnMap} onClick={run(() => p.onShowOnMap?.(code))} />
        <Item icon={Compass} label={t.ctxRadiusFilterFromHere} onClick={run(() => p.onRadiusFilterFromCache(cache))} />
        <Item icon={House} label={t.ctxSetAsHome} onClick={run(() => p.onSetHomeCoords(cache))} />
        <Item icon={Route} label={t.ctxAddToTour} disabled={!p.onPlanTour} onClick={run(() => p.onPlanTour?.([code]))} />
        <Item icon={ArrowRightLeft} label={t.ctxTransferCaches} disabled={!p.onTransferCaches} onClick={run(() => p.onTransferCaches?.([code]))} />
        <Item icon={Flag} label={cache.userFlag ? t.ctxRemoveUserFlag : t.ctxSetUserFlag} onClick={run(() => p.onToggleUserFlag(code, !cache.userFlag))} />
        <Item icon={Check} label={checked.has(code) ? t.ctxRemoveFromSelection : t.ctxAddToSelection} onClick={run(() => p.onToggleSingleCheck(code))} />
        <Item icon={Copy} label={t.ctxCopyCode} onClick={run(() => p.onCopyText("ctx-code", code))} />
        <Item icon={Copy} label={t.ctxCopyDDM} onClick={run(() => p.onCopyText("ctx-ddm", formatDdm(cache.lat, cache.lon)))} />
        <Item icon={Copy} label={t.ctxCopyDD} onClick={run(() => p.onCopyText("ctx-dd", formatDecimalCoords(cache.lat, cache.lon)))} />
        {listing && (
          <>
            <div className="context-menu-divider" />
            <Item icon={ExternalLink} label={t.ctxOpenListing} onClick={run(() => p.onOpenListing(listing))} />
          </>
        )}
        <div className="context-menu-divider" />
        <Item icon={Trash2} label={t.ctxDeleteCache} danger onClick={run(() => p.onDeleteCache(code))} />
      </>
    );
  }
  return (
    <div className="context-menu row-context-menu" style={{ left: p.x, top: p.y }} onMouseDown={(e) => e.stopPropagation()} role="menu">
      {body}
    </div>
  );
}
