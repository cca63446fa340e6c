import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import {
  CircleAlert,
  CircleCheck,
  CircleStop,
  Download,
  HardDrive,
  Info,
  LoaderCircle,
  Mountain,
  Trash2,
} from "lucide-react";
import { invoke, message } from "../host/adapter";
import { useHostEventWhileOpen } from "../ui/dialog/useHostEventWhileOpen";
import { Dialog } from "../ui/dialog/Dialog";
import { DialogTitleBar } from "../ui/dialog/DialogTitleBar";
import { useDialogRun } from "../ui/dialog/useDialogRun";
import { useTexts } from "../ui/context/TextsContext";
import type { CacheRecord } from "../domain/cacheRecord";
import { errorText } from "../host/errorText";
import { cachesInScope, formatTileCacheSize, progressLabel, progressPercent, regionLabel, regionMessage, scopeCounts, type ElevationScope } from "./elevationModel";
import type { DemStatus, ElevationFetchResult, ElevationProgress } from "../domain/elevationRecords";

export const ELEVATION_PROGRESS_EVENT = "elevation-fetch-progress";

interface Props {
  allCaches: CacheRecord[];
  filteredCaches: CacheRecord[];
  selectedGcCodes: string[];
  onCompleted: (result: ElevationFetchResult) => void | Promise<void>;
  onClose: () => void;
}

/** Elevations of the chosen caches from local terrain tiles, with the tile cache's region packs. */
export function ElevationDialog({ allCaches, filteredCaches, selectedGcCodes, onCompleted, onClose }: Props) {
  const t = useTexts();
  const selectedCount = selectedGcCodes.length;
  const [scope, setScope] = useState<ElevationScope>(() => (selectedCount > 0 ? "selected" : "filtered"));
  const [overwrite, setOverwrite] = useState(false);
  const [autoDownload, setAutoDownload] = useState(true);
  const [status, setStatus] = useState<DemStatus | null>(null);
  const [busyRegion, setBusyRegion] = useState<string | null>(null);
  const [cancelling, setCancelling] = useState(false);
  const [progress, setProgress] = useState<ElevationProgress | null>(null);
  const [runResult, setRunResult] = useState<ElevationFetchResult | null>(null);
  const [regionMsg, setRegionMsg] = useState<string | null>(null);
  const { busy, error, setError, run } = useDialogRun();
  const cancellingRef = useRef(false);
  const statusRequest = useRef(0);

  const scoped = useMemo(() => cachesInScope(scope, allCaches, filteredCaches, selectedGcCodes), [scope, allCaches, filteredCaches, selectedGcCodes]);
  const counts = useMemo(() => scopeCounts(scoped, overwrite), [scoped, overwrite]);
  const neededKey = counts.neededTiles.join(",");

  const refreshStatus = useCallback(async (neededTiles: string[]) => {
    const request = ++statusRequest.current;
    try {
      const s = await invoke("get_dem_status", { neededTiles });
      if (request === statusRequest.current) setStatus(s);
    } catch {
      /* the old status stays */
    }
  }, []);
  const neededRef = useRef(counts.neededTiles);
  neededRef.current = counts.neededTiles;

  useEffect(() => {
    void refreshStatus(neededRef.current);
  }, [neededKey, refreshStatus]);

  useHostEventWhileOpen<ElevationProgress>(true, ELEVATION_PROGRESS_EVENT, setProgress);

  /** A run under the dialog's lock; its failure shows in the dialog. */
  const runLocked = (total: number, stage: ElevationProgress["stage"], work: () => Promise<void>) =>
    run(async () => {
      cancellingRef.current = false;
      setRunResult(null);
      setRegionMsg(null);
      setCancelling(false);
      setProgress({ stage, tileName: null, processed: 0, total, updated: 0, failed: 0 });
      try {
        await work();
      } finally {
        cancellingRef.current = false;
        setCancelling(false);
      }
    });

  const downloadRegion = (id: string) =>
    runLocked(1, "downloading", async () => {
      setBusyRegion(id);
      try {
        const r = await invoke("download_dem_region", { regionId: id });
        setRegionMsg(regionMessage(r, t));
        await refreshStatus(neededRef.current);
      } finally {
        setBusyRegion(null);
        setProgress(null);
      }
    });

  const clearTiles = async () => {
    if (busy || !status || status.cachedTileCount === 0) return;
    const confirmed = await message(t.demClearConfirm(status.cachedTileCount), {
      title: t.demClearBtn,
      kind: "warning",
      buttons: "OkCancel",
      okLabel: t.remove,
      cancelLabel: t.cancel,
    }).catch(() => false);
    if (!confirmed) return;
    setError(null);
    setRegionMsg(null);
    try {
      await invoke("clear_dem_tiles");
    } catch (e) {
      setError(errorText(e));
    }
    await refreshStatus(neededRef.current);
  };

  const startRun = async () => {
    if (counts.toQuery === 0) return;
    await runLocked(counts.toQuery, "calculating", async () => {
      const r = await invoke("fetch_elevations", {
        request: { gcCodes: scoped.map((c) => c.gcCode), overwrite, autoDownloadTiles: autoDownload },
      });
      setRunResult(r);
      await refreshStatus(neededRef.current);
      if (r.updated > 0) await onCompleted(r);
    });
  };

  const cancel = () => {
    if (cancellingRef.current) return;
    cancellingRef.current = true;
    setCancelling(true);
    invoke("cancel_elevation_fetch").catch(() => undefined);
  };

  const chooseScope = (s: ElevationScope) => {
    setScope(s);
    setRunResult(null);
  };
  const chooseOverwrite = (on: boolean) => {
    setOverwrite(on);
    setRunResult(null);
  };

  const startEnabled = !busy && counts.toQuery > 0 && (autoDownload || (status !== null && status.neededTilesCached > 0));
  const percent = progress ? progressPercent(progress) : 0;

  return (
    <Dialog className="modal-card elevation-modal" titleId="elevation-modal-title" busy={busy} onClose={onClose}>
        <DialogTitleBar titleId="elevation-modal-title" icon={Mountain} iconClassName="accent-icon" closeLabel={t.close}>
          {t.elevationModalTitle}
        </DialogTitleBar>
        <div className="modal-body">
          <div className="elevation-info">
            <Info size={14} aria-hidden />
            <span>{t.elevationModalInfo}</span>
          </div>

          <div className="elevation-tiles">
            <div className="elevation-tiles-head">
              <HardDrive size={14} aria-hidden />
              <span className="elevation-section-title">{t.demSectionTitle}</span>
              <span className="mono elevation-tiles-stats" data-testid="dem-cache-stats">
                {status ? t.demCacheStats(status.cachedTileCount, formatTileCacheSize(status.cachedSizeBytes)) : "–"}
              </span>
              {status && status.cachedTileCount > 0 && (
                <button type="button" className="icon-btn" title={t.demClearBtn} aria-label={t.demClearBtn} disabled={busy} onClick={() => void clearTiles()}>
                  <Trash2 size={13} aria-hidden />
                </button>
              )}
            </div>
            {status && status.regions.length > 0 && (
              <div className="elevation-regions">
                {status.regions.map((r) => {
                  const ready = r.cachedCount >= r.tileCount;
                  return (
                    <div key={r.id} className={ready ? "elevation-region ready" : "elevation-region"} data-testid={`dem-region-${r.id}`}>
                      <div className="elevation-region-label">{regionLabel(r.id, t)}</div>
                      <div className="mono elevation-region-counts">{`${r.cachedCount}/${r.tileCount} · ~${r.estMb} MB`}</div>
                      {ready ? (
                        <span className="elevation-region-ready">
                          <CircleCheck size={13} aria-hidden />
                          {t.demRegionReady}
                        </span>
                      ) : (
                        <button type="button" className="btn btn-secondary btn-xs" disabled={busy} onClick={() => void downloadRegion(r.id)}>
                          {busyRegion === r.id ? <LoaderCircle size={13} className="spin" aria-hidden /> : <Download size={13} aria-hidden />}
                          {t.demRegionDownloadBtn}
                        </button>
                      )}
                    </div>
                  );
                })}
              </div>
            )}
          </div>

          <div className="elevation-row">
            <span className="modal-label">{t.elevationScopeLabel}</span>
            <div className="elevation-scope">
              {selectedCount > 0 && (
                <button type="button" className={scope === "selected" ? "btn btn-primary" : "btn btn-secondary"} disabled={busy} onClick={() => chooseScope("selected")}>
                  {t.elevationScopeSelected(selectedCount)}
                </button>
              )}
              <button type="button" className={scope === "filtered" ? "btn btn-primary" : "btn btn-secondary"} disabled={busy} onClick={() => chooseScope("filtered")}>
                {t.elevationScopeFiltered(filteredCaches.length)}
              </button>
              <button type="button" className={scope === "all" ? "btn btn-primary" : "btn btn-secondary"} disabled={busy} onClick={() => chooseScope("all")}>
                {t.elevationScopeAll(allCaches.length)}
              </button>
            </div>
          </div>

          <div className="elevation-row">
            <span className="modal-label">{t.elevationModeLabel}</span>
            <label className="elevation-choice">
              <input type="radio" name="elevation-mode" checked={!overwrite} disabled={busy} onChange={() => chooseOverwrite(false)} />
              {t.elevationModeMissing(counts.missing)}
            </label>
            <label className="elevation-choice">
              <input type="radio" name="elevation-mode" checked={overwrite} disabled={busy} onChange={() => chooseOverwrite(true)} />
              {t.elevationModeOverwrite(counts.valid)}
            </label>
            <label className="elevation-choice">
              <input type="checkbox" checked={autoDownload} disabled={busy} onChange={(e) => setAutoDownload(e.target.checked)} />
              {t.demAutoDownloadLabel}
            </label>
          </div>

          <div className="elevation-stats">
            <div>{t.elevationStatsLine(counts.existing, counts.missing, counts.invalid)}</div>
            {status && counts.toQuery > 0 && (
              <div data-testid="dem-needed-tiles">
                {status.neededTilesMissing === 0
                  ? t.demNeededTilesAllOffline(status.neededTilesTotal)
                  : t.demNeededTilesMixed(status.neededTilesTotal, status.neededTilesCached, status.neededTilesMissing)}
              </div>
            )}
          </div>

          {busy && progress && (
            <div className="elevation-progress" aria-live="polite">
              <div className="elevation-progress-line">
                <span>{progressLabel(progress, cancelling, t)}</span>
                <span className="mono">{`${progress.processed} / ${progress.total} (${percent}%)`}</span>
              </div>
              <div className="elevation-progress-track">
                <div className="elevation-progress-fill" style={{ width: `${percent}%` }} />
              </div>
            </div>
          )}

          {error && (
            <div className="elevation-error" role="alert">
              <CircleAlert size={14} aria-hidden />
              <span>{error}</span>
            </div>
          )}
          {regionMsg && (
            <div className="elevation-message" data-testid="dem-region-message">
              <CircleCheck size={14} aria-hidden />
              <span>{regionMsg}</span>
            </div>
          )}
          {runResult && (
            <div className="elevation-message" data-testid="elevation-run-result">
              <CircleCheck size={14} aria-hidden />
              <div>
                <strong>{runResult.cancelled ? t.elevationDoneCancelled : t.elevationDoneTitle}</strong>
                <div>
                  {t.elevationSummaryText(runResult.updated, runResult.downloadedTiles, runResult.skippedExisting, runResult.missingTiles, runResult.failed)}
                </div>
              </div>
            </div>
          )}
        </div>
        <div className="modal-footer">
          {busy ? (
            <button type="button" className="btn btn-danger" disabled={cancelling} onClick={cancel}>
              <CircleStop size={14} aria-hidden />
              {cancelling ? t.elevationCancelling : t.cancel}
            </button>
          ) : (
            <>
              <button type="button" className="btn btn-secondary" onClick={onClose}>
                {runResult ? t.close : t.cancel}
              </button>
              <button type="button" className="btn btn-primary" disabled={!startEnabled} onClick={() => void startRun()}>
                <Mountain size={14} aria-hidden />
                {t.elevationStartBtn(counts.toQuery)}
              </button>
            </>
          )}
        </div>
    </Dialog>
  );
}
