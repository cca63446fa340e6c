import type { UiTextTable } from "../i18n/uiTexts";

/** The payload of `update-download-progress`. */
export interface UpdateProgress {
  stage: "downloading" | "launching";
  downloaded: number;
  total: number | null;
  percent: number | null;
}

export function formatMegabytes(bytes: number): string {
  return `${(bytes / 1048576).toFixed(1)} MB`;
}

export function updateProgressLabel(p: UpdateProgress, t: UiTextTable): string {
  if (p.stage === "launching") return t.updateLaunching;
  if (p.total !== null && p.total !== 0) {
    return `${t.updateDownloading} ${p.percent ?? 0}% (${formatMegabytes(p.downloaded)} / ${formatMegabytes(p.total)})`;
  }
  if (p.downloaded > 0) return `${t.updateDownloading} (${formatMegabytes(p.downloaded)})`;
  return t.updateDownloading;
}
