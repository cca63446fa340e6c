/** The `transfer-progress` payload as the overlay reads it. */
export interface TransferProgress {
  kind: "import" | "export" | string;
  stage: string;
  current: number;
  total: number;
  label: string;
  fileIndex?: number | null;
  fileTotal?: number | null;
}

/** What the import summary shows after an import; the summary dialog reads it. */
export interface ImportReport {
  source: "gpx" | "fieldNotes" | "gsak" | "projectGcCsv" | "pq";
  summary: unknown;
}

export interface GpxExportOptions {
  includeWaypoints: boolean;
  separateWaypointsFile: boolean;
  asZip: boolean;
}

/** The counts of a cache export's answer. */
export interface ExportResult {
  path: string;
  cachesExported: number;
  waypointsExported: number;
  logsExported: number;
}
