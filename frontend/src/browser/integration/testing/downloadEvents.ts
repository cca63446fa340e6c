// Announcements of finished downloads as the back end sends them, for the browser's tests.
import type { CsvDownloaded, GpxDownloaded } from "../../../domain/browserRecords";

/** A listing's GPX file, downloaded in the usual way. */
export function gpxEvent(extra: Partial<GpxDownloaded> = {}): GpxDownloaded {
  return {
    paths: ["/dl/1_GC1A2B3.gpx"],
    gpxNames: ["GC1A2B3.gpx"],
    fileName: "GC1A2B3.gpx",
    fromZip: false,
    cleanupPath: "/dl/1_GC1A2B3.gpx",
    url: "https://www.geocaching.test/geocache/GC1A2B3",
    autoImport: false,
    pageFavoritePoints: null,
    pageFavoriteGcCode: null,
    ...extra,
  };
}

/** A Project-GC CSV list. */
export function csvEvent(extra: Partial<CsvDownloaded> = {}): CsvDownloaded {
  return { path: "/dl/2_pgc.csv", fileName: "pgc.csv", cleanupPath: "/dl/2_pgc.csv", url: "https://project-gc.test/list.csv", ...extra };
}
