import { useEffect, useRef } from "react";
import { listen, unlisten } from "../../host/adapter";
import type {
  BrowserProgressEvent,
  BrowserTabsChanged,
  CsvDownloaded,
  DownloadBlocked,
  DownloadFailed,
  GpxDownloaded,
  LabsImportStatus,
  PgcImportStatus,
  PqImportStatus,
  ZipNoGpx,
} from "../../domain/browserRecords";

/** Every event of the back end's browser that the interface answers, with its payload. */
export interface BrowserEventPayloads {
  "gc-browser-tabs-changed": BrowserTabsChanged;
  "gc-browser-progress": BrowserProgressEvent;
  "gc-browser-download-blocked": DownloadBlocked;
  "gc-browser-download-failed": DownloadFailed;
  "gc-browser-zip-no-gpx": ZipNoGpx;
  "gc-cache-favorites-updated": unknown;
  "gc-cache-personal-note-updated": unknown;
  "gc-browser-pgc-status": PgcImportStatus;
  "gc-browser-labs-status": LabsImportStatus;
  "gc-browser-pq-status": PqImportStatus;
  "gc-browser-gpx-downloaded": GpxDownloaded;
  "gc-browser-csv-downloaded": CsvDownloaded;
}

export type BrowserEventHandlers = { [E in keyof BrowserEventPayloads]: (payload: BrowserEventPayloads[E]) => void };

/**
 * Subscribes to every browser event once, on mount, and ends the
 * subscriptions on unmount; an event that still arrives afterwards is dropped.
 * The handlers are read through a reference, so they always see current state.
 */
export function useBrowserEvents(handlers: BrowserEventHandlers) {
  const current = useRef(handlers);
  current.current = handlers;
  useEffect(() => {
    let alive = true;
    const names = Object.keys(current.current) as Array<keyof BrowserEventPayloads>;
    const subscriptions = names.map((name) =>
      listen(name, (e) => {
        if (alive) (current.current[name] as (payload: unknown) => void)(e.payload);
      }),
    );
    return () => {
      alive = false;
      subscriptions.forEach(unlisten);
    };
  }, []);
}
