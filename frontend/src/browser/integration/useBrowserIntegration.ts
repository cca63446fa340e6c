// Everything the main window needs of the built-in browser: its state in the
// interface, the browser and site-import commands, the browser's events and
// the hand-over of downloaded files to the imports. The hook lives in the App
// root, so the statuses and the notice outlast the browser view itself.
import { useCallback, useRef, useState, type MutableRefObject } from "react";
import { invoke, openUrl } from "../../host/adapter";
import { errorText } from "../../host/errorText";
import { uiTexts, type UiLanguage } from "../../i18n/uiTexts";
import type {
  BrowserNotice,
  BrowserNoticeKind,
  BrowserProgress,
  LabsImportStatus,
  PgcImportStatus,
  PqImportStatus,
  TabSummary,
} from "../../domain/browserRecords";
import type { CacheRecord } from "../../domain/cacheRecord";
import type { DbStatus } from "../../domain/dbStatus";
import type { ImportReport, TransferProgress } from "../../domain/transferProgress";
import type { ToastKind } from "../../ui/toast/useToast";
import { collectionLabel } from "./handoverMessages";
import { listingAddress } from "./listingAddress";
import { nativeConfirm } from "./nativeConfirm";
import { FAVORITES_UPDATED, PERSONAL_NOTE_UPDATED, patchFromPageEvent } from "./pageScrapePatch";
import { projectGcCodes, projectGcListName } from "./projectGcList";
import { siteImportOutcome, type SiteImport, type SiteImportStatuses } from "./siteImportOutcome";
import { useBrowserEvents } from "./useBrowserEvents";
import { useDownloadHandover, type HandoverContext } from "./useDownloadHandover";
import { useExpiringValue } from "./useExpiringValue";

export const QUICK_ADD_PILL_MS = 4500;
export const BROWSER_NOTICE_MS = 6500;

type CachesUpdate = CacheRecord[] | ((current: CacheRecord[]) => CacheRecord[]);

export interface BrowserIntegrationOptions {
  dbStatus: DbStatus;
  /** The setting "internal" or "system": where listing links open. */
  listingBrowser: string;
  language: UiLanguage;
  setDbStatus: (status: DbStatus) => void;
  setCaches: (update: CachesUpdate) => void;
  setImporting: (importing: boolean) => void;
  setTransferProgress: (progress: TransferProgress | null) => void;
  /** True while a hand-over's import owns the transfer progress. */
  transferModalActiveRef: MutableRefObject<boolean>;
  setImportReport: (report: ImportReport | null) => void;
  /** Switches the main view to the browser. */
  onOpenBrowserTab: () => void;
  showToast: (kind: ToastKind, text: string) => void;
  /** The codes an export of the current selection would write, in the table's order. */
  getSortedExportGcCodes: () => string[];
  exportCacheCount: number;
}

export interface OpenListingOptions {
  /** The detached map asked: the main window comes to the front when the built-in browser opens it. */
  fromDetachedMap?: boolean;
}

const PROGRESS_STAGES = new Set(["downloading", "extracting"]);
const ignore = () => undefined;

export function useBrowserIntegration(o: BrowserIntegrationOptions) {
  const latest = useRef(o);
  latest.current = o;
  const texts = () => uiTexts[latest.current.language];

  const [browserTabs, setBrowserTabs] = useState<TabSummary[]>([]);
  const [activeBrowserTabId, setActiveBrowserTabId] = useState<number | null>(null);
  const [browserProgress, setBrowserProgress] = useState<BrowserProgress | null>(null);
  const [pgcImportStatus, setPgcImportStatus] = useState<PgcImportStatus | null>(null);
  const [labsImportStatus, setLabsImportStatus] = useState<LabsImportStatus | null>(null);
  const [pqImportStatus, setPqImportStatus] = useState<PqImportStatus | null>(null);
  const [browserQuickAddSuccess, setQuickAddPill] = useExpiringValue<string>(QUICK_ADD_PILL_MS);
  const [browserNotice, setBrowserNotice] = useExpiringValue<BrowserNotice>(BROWSER_NOTICE_MS);

  const showNotice = useCallback(
    (kind: BrowserNoticeKind, text: string) => setBrowserNotice({ id: Date.now() + Math.random(), kind, text }),
    [setBrowserNotice],
  );
  const handleBrowserErrorNotice = useCallback((text: string) => showNotice("error", text), [showNotice]);
  const failAsNotice = useCallback((e: unknown) => showNotice("error", errorText(e)), [showNotice]);

  const reloadCollection = useCallback(async (): Promise<string | null> => {
    const [status, list] = await Promise.allSettled([invoke("get_db_status"), invoke("get_caches")]);
    if (status.status === "fulfilled") latest.current.setDbStatus(status.value);
    if (list.status === "fulfilled") latest.current.setCaches(list.value);
    const failed = [status, list].find((r): r is PromiseRejectedResult => r.status === "rejected");
    return failed ? errorText(failed.reason) : null;
  }, []);

  const handover = useRef<HandoverContext>(null as unknown as HandoverContext);
  handover.current = {
    t: texts(),
    dbStatus: o.dbStatus,
    setImporting: o.setImporting,
    setTransferProgress: o.setTransferProgress,
    transferModalActiveRef: o.transferModalActiveRef,
    setImportReport: o.setImportReport,
    showNotice,
    showQuickAddPill: setQuickAddPill,
    reloadCollection,
  };
  const { handOverGpx, handOverCsv } = useDownloadHandover(handover);

  /** A site import's status: kept while active; its end cleared and answered. */
  const siteImportStatus = <K extends SiteImport>(kind: K, store: (s: SiteImportStatuses[K] | null) => void) => (status: SiteImportStatuses[K]) => {
    if (status.active) {
      store(status);
      return;
    }
    store(null);
    const outcome = siteImportOutcome(kind, status, texts());
    if (outcome.pill) setQuickAddPill(outcome.pill);
    if (outcome.successToast) latest.current.showToast("success", outcome.successToast);
    if (outcome.notice) showNotice(outcome.notice.kind, outcome.notice.text);
    if (outcome.reload) {
      void reloadCollection().then((failure) => {
        if (failure !== null) showNotice("error", failure);
        if (outcome.report) latest.current.setImportReport(outcome.report);
      });
    }
  };

  const patchCaches = (event: string) => (payload: unknown) => latest.current.setCaches((list) => patchFromPageEvent(list, event, payload));

  useBrowserEvents({
    "gc-browser-tabs-changed": (p) => {
      setBrowserTabs(Array.isArray(p.tabs) ? p.tabs : []);
      setActiveBrowserTabId(p.activeTabId ?? null);
    },
    "gc-browser-progress": (p) => {
      setBrowserProgress(PROGRESS_STAGES.has(p.stage) ? { stage: p.stage as BrowserProgress["stage"], fileName: p.fileName } : null);
    },
    "gc-browser-download-blocked": (p) => showNotice("warning", texts().browserDownloadBlocked(p.fileName)),
    // The back end also sends progress "idle"; clearing here keeps the pill from outliving a failed download either way.
    "gc-browser-download-failed": (p) => {
      setBrowserProgress(null);
      showNotice("error", texts().browserDownloadFailed(p.fileName, p.error));
    },
    "gc-browser-zip-no-gpx": (p) => {
      if (p.error) showNotice("error", texts().browserZipExtractError(p.fileName, p.error));
      else showNotice("warning", texts().browserZipNoGpx(p.fileName));
    },
    [FAVORITES_UPDATED]: patchCaches(FAVORITES_UPDATED),
    [PERSONAL_NOTE_UPDATED]: patchCaches(PERSONAL_NOTE_UPDATED),
    "gc-browser-pgc-status": siteImportStatus("pgc", setPgcImportStatus),
    "gc-browser-labs-status": siteImportStatus("labs", setLabsImportStatus),
    "gc-browser-pq-status": siteImportStatus("pq", setPqImportStatus),
    "gc-browser-gpx-downloaded": (p) => void handOverGpx(p),
    "gc-browser-csv-downloaded": (p) => void handOverCsv(p),
  });

  /** Sends a browser command; its failure becomes the notice. */
  const send = useCallback(
    (run: () => Promise<unknown>) => {
      run().catch(failAsNotice);
    },
    [failAsNotice],
  );
  // A cancel's failure needs no word: the run's own status event tells how it ended.
  const handleCancelPgcImport = useCallback(() => void invoke("gc_browser_cancel_pgc_vgps_import").catch(ignore), []);
  const handleCancelLabsImport = useCallback(() => void invoke("gc_browser_cancel_labs_import").catch(ignore), []);
  const handleCancelPqImport = useCallback(() => void invoke("gc_browser_cancel_pq_import").catch(ignore), []);

  const handleBrowserNewTab = useCallback(() => send(() => invoke("gc_browser_new_tab", { url: null })), [send]);
  const handleBrowserSelectTab = useCallback((tabId: number) => send(() => invoke("gc_browser_select_tab", { tabId })), [send]);
  const handleBrowserCloseTab = useCallback((tabId: number) => send(() => invoke("gc_browser_close_tab", { tabId })), [send]);

  const tabsRef = useRef({ browserTabs, activeBrowserTabId });
  tabsRef.current = { browserTabs, activeBrowserTabId };

  const handleBrowserQuickAdd = useCallback(async () => {
    const { dbStatus } = latest.current;
    const t = texts();
    if (dbStatus.activePath === null) {
      showNotice("warning", t.errNoActiveDb);
      return;
    }
    setQuickAddPill(null);
    const { browserTabs: tabs, activeBrowserTabId: activeId } = tabsRef.current;
    const tab = tabs.find((x) => x.id === activeId) ?? tabs[0];
    if (tab?.quickAddKind === "list") {
      const question = { title: t.browserQuickAddListConfirmTitle, text: t.browserQuickAddListConfirmMsg(collectionLabel(dbStatus)), okLabel: t.browserGpxConfirmOk };
      if (!(await nativeConfirm(question, t))) return;
      send(() => invoke("gc_browser_quick_add_list"));
      return;
    }
    send(() => invoke("gc_browser_quick_add_cache"));
  }, [send, showNotice, setQuickAddPill]);

  const handleOpenListing = useCallback(
    (text: string, options: OpenListingOptions = {}) => {
      const url = listingAddress(text);
      if (url === null) return;
      const { listingBrowser, showToast, onOpenBrowserTab } = latest.current;
      if (listingBrowser === "system") {
        openUrl(url).catch((e) => showToast("error", errorText(e)));
        return;
      }
      onOpenBrowserTab();
      send(() => invoke("gc_browser_open_url", { url }));
      if (options.fromDetachedMap) invoke("focus_main_window").catch(ignore);
    },
    [send],
  );

  /** Clears the notice, shows the browser and starts a site import there. */
  const startInBrowser = useCallback(
    (run: () => Promise<unknown>) => {
      setBrowserNotice(null);
      latest.current.onOpenBrowserTab();
      send(run);
    },
    [send, setBrowserNotice],
  );

  const handleImportProjectGcList = useCallback(
    (codes: readonly string[] = []) => {
      const { dbStatus, exportCacheCount, getSortedExportGcCodes } = latest.current;
      if (dbStatus.activePath === null) return;
      const given = codes.length > 0 ? codes : exportCacheCount > 0 ? getSortedExportGcCodes() : [];
      const gcCodes = projectGcCodes(given);
      if (gcCodes.length === 0) return;
      const listName = projectGcListName(dbStatus.activeName);
      startInBrowser(() => invoke("gc_browser_start_pgc_vgps_import", { listName, gcCodes }));
    },
    [startInBrowser],
  );

  /** A start that needs an open collection, else says so in a toast. */
  const startWithCollection = useCallback(
    (run: () => Promise<unknown>) => {
      const { dbStatus, showToast } = latest.current;
      if (dbStatus.activePath === null) {
        showToast("error", texts().errNoActiveDb);
        return;
      }
      startInBrowser(run);
    },
    [startInBrowser],
  );
  const handleStartLabsImport = useCallback(() => startWithCollection(() => invoke("gc_browser_start_labs_import")), [startWithCollection]);
  const handleStartPqImport = useCallback(
    (settings: Record<string, unknown>) => startWithCollection(() => invoke("gc_browser_start_pq_import", { settings })),
    [startWithCollection],
  );

  return {
    browserTabs,
    activeBrowserTabId,
    browserQuickAddSuccess,
    browserProgress,
    pgcImportStatus,
    labsImportStatus,
    pqImportStatus,
    browserNotice,
    setBrowserNotice,
    handleBrowserQuickAdd,
    handleBrowserNewTab,
    handleBrowserSelectTab,
    handleBrowserCloseTab,
    handleBrowserErrorNotice,
    handleOpenListing,
    handleImportProjectGcList,
    handleCancelPgcImport,
    handleStartLabsImport,
    handleCancelLabsImport,
    handleStartPqImport,
    handleCancelPqImport,
  };
}
