// Small builders of the statistics page: escaping, code links, headings, bar
// rows and heat colours. The page holds only tables, inline styles and links,
// so it also works pasted into a profile page; every text that comes from the
// data goes through htmlEscape.
import { formatCount, formatDecimal } from "./statsFormat";

/** The short-link service a cache code is appended to. */
export const GC_SHORT_LINK_BASE = "https://coord.info/";

const ESCAPES: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };

export function htmlEscape(text: string | number | null | undefined): string {
  return String(text ?? "").replace(/[&<>"']/g, (c) => ESCAPES[c]);
}

const MONO = "font-family:Consolas,Menlo,monospace;font-weight:700;";

/** A link to the cache for a GC code of letters and digits; anything else as plain orange text. */
export function gcCodeLink(code: string | null | undefined): string {
  const c = (code ?? "").trim().toUpperCase();
  if (/^GC[A-Z0-9]+$/.test(c)) {
    return `<a href="${GC_SHORT_LINK_BASE}${encodeURIComponent(c)}" target="_blank" rel="noopener noreferrer" style="color:#059669;text-decoration:none;${MONO}">${htmlEscape(c)}</a>`;
  }
  return `<span style="color:#ea580c;${MONO}">${htmlEscape(c)}</span>`;
}

/** The orange marker shown instead of a code for a Lab cache. */
export const LAB_MARK = `<span style="color:#ea580c;${MONO}">LAB</span>`;

export function sectionHeading(title: string, pill?: string | null): string {
  const pillCell = pill
    ? `<td style="text-align:right;vertical-align:bottom;padding:0 0 4px;"><span style="display:inline-block;padding:1px 8px;border-radius:999px;background:#ecfdf5;color:#047857;font-size:11px;font-weight:700;">${htmlEscape(pill)}</span></td>`
    : "";
  return `<table style="width:100%;border-collapse:collapse;margin:0 0 8px;border-bottom:2px solid #10b981;"><tr><td style="font-size:14px;font-weight:700;padding:0 0 4px;">${htmlEscape(title)}</td>${pillCell}</tr></table>`;
}

/** Width of a bar in whole percent: at least 2 for a count above 0, 0 when there is no largest. */
export function barPercent(count: number, largest: number): number {
  if (largest <= 0 || count <= 0) return 0;
  return Math.max(2, Math.round((count / largest) * 100));
}

export function barRow(label: string, count: number, largest: number, pct: number | null, color: string, lang: string): string {
  const pctCell = pct === null ? "" : `<td style="width:60px;text-align:right;padding:2px 0 2px 6px;color:#475569;">${formatDecimal(pct, lang, 1)} %</td>`;
  return (
    `<tr><td style="width:30%;padding:2px 8px 2px 0;">${htmlEscape(label)}</td>` +
    `<td style="padding:2px 0;"><div style="background:#e2e8f0;height:12px;border-radius:6px;overflow:hidden;"><div style="width:${barPercent(count, largest)}%;height:12px;background:${color};border-radius:6px;"></div></div></td>` +
    `<td style="width:56px;text-align:right;padding:2px 0 2px 6px;font-weight:700;">${formatCount(count, lang)}</td>${pctCell}</tr>`
  );
}

export function barTable(rows: string[]): string {
  return `<table style="width:100%;border-collapse:collapse;">${rows.join("")}</table>`;
}

function heatRatio(count: number, largest: number): number {
  return Math.log(1 + count) / Math.log(1 + largest);
}

export function heatCellColor(count: number, largest: number): string {
  if (count <= 0) return "#f1f5f9";
  if (largest <= 1) return "#10b981";
  const r = heatRatio(count, largest);
  if (r < 0.25) return "#d1fae5";
  if (r < 0.5) return "#6ee7b7";
  if (r < 0.78) return "#10b981";
  return "#047857";
}

export function heatTextColor(count: number, largest: number): string {
  if (count <= 0) return "#94a3b8";
  if (largest <= 1) return "#ffffff";
  return heatRatio(count, largest) >= 0.5 ? "#ffffff" : "#065f46";
}

const CELL = "padding:2px 3px;text-align:center;font-size:11px;border:1px solid #ffffff;";

/** A heat cell with its count, or `empty` at 0. */
export function heatCell(count: number, largest: number, empty: string, lang: string): string {
  return `<td style="${CELL}background:${heatCellColor(count, largest)};color:${heatTextColor(count, largest)};">${count > 0 ? formatCount(count, lang) : empty}</td>`;
}

/** A grey cell for a day or month that does not count. */
export const GREY_CELL = `<td style="${CELL}background:#e2e8f0;"></td>`;

export function headCell(text: string): string {
  return `<th style="padding:2px 3px;font-size:11px;color:#475569;">${htmlEscape(text)}</th>`;
}

export function sumCell(count: number, lang: string, highlight = false): string {
  return `<td style="${CELL}font-weight:700;${highlight ? "background:#ecfdf5;color:#047857;" : ""}">${formatCount(count, lang)}</td>`;
}

/** A two-column table of label and value; the values are HTML already. */
export function factTable(rows: Array<[string, string]>): string {
  const body = rows
    .map(([label, value]) => `<tr><td style="width:38%;padding:3px 8px 3px 0;color:#475569;">${htmlEscape(label)}</td><td style="padding:3px 0;">${value}</td></tr>`)
    .join("");
  return `<table style="width:100%;border-collapse:collapse;">${body}</table>`;
}

export function section(html: string): string {
  return `<div class="srvn-sec" style="margin:16px 0 0;">${html}</div>`;
}

export function caption(text: string): string {
  return `<div style="margin:10px 0 4px;font-weight:700;color:#334155;">${htmlEscape(text)}</div>`;
}
