// The planner's two exports and the code copy. Each export asks for a file,
// then runs its command with the stop codes in tour order.
import { errorText } from "../host/errorText";
import type { ExportResult } from "../domain/transferProgress";
import { saveDialog } from "../host/adapter";
import { cacheExportCall, invokeCall, type CacheExportRequest } from "../host/commands";
import type { UiTextTable } from "../i18n/uiTexts";
import { tourFileBaseName } from "./tourMath";

type Toast = (kind: "success" | "error", text: string) => void;

export interface TourExportInput {
  codes: string[];
  tourName: string;
  dbName: string;
  lang: string;
  t: UiTextTable;
  onToast: Toast;
}

/** The title of the HTML list: the tour name, else the collection's, else a fixed one. */
export function tourTitle(tourName: string, dbName: string): string {
  return tourName.trim() || dbName || "Geocaching Tour";
}

async function exportTo(
  o: TourExportInput,
  dialog: { title: string; suffix: string; filters: Array<{ name: string; extensions: string[] }> },
  request: CacheExportRequest,
  toast: (r: ExportResult) => string,
) {
  try {
    const path = await saveDialog({ title: dialog.title, defaultPath: `${tourFileBaseName(o.tourName)}${dialog.suffix}`, filters: dialog.filters });
    if (!path) return;
    const result = await invokeCall(request(path, o.codes));
    o.onToast("success", toast(result));
  } catch (e) {
    o.onToast("error", errorText(e));
  }
}

export function exportTourHtml(o: TourExportInput) {
  const { t } = o;
  return exportTo(
    o,
    { title: t.exportHtmlTourDialogTitle, suffix: ".html", filters: [{ name: t.htmlFilterName, extensions: ["html", "htm"] }] },
    cacheExportCall("export_html_tour_file", { title: tourTitle(o.tourName, o.dbName), lang: o.lang }),
    (r) => t.toastFormatExported("HTML-Tour", r.cachesExported, r.waypointsExported, r.logsExported),
  );
}

export function exportTourGpx(o: TourExportInput) {
  const { t } = o;
  return exportTo(
    o,
    { title: t.exportGpxDialogTitle, suffix: ".gpx", filters: [{ name: t.gpxFilterName, extensions: ["gpx"] }] },
    cacheExportCall("export_gpx_file", { includeWaypoints: true, separateWaypointsFile: false, asZip: false }),
    (r) => t.toastGpxExported(r.cachesExported, r.waypointsExported, r.logsExported),
  );
}
