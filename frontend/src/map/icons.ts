// The map's few DOM markers. Their looks come from the stylesheet's classes;
// the one value per marker (the type colour) is set through element.style,
// never through a style attribute in HTML text, which the page policy forbids.
import L from "leaflet";
import type { CacheRecord } from "../domain/cacheRecord";
import { cacheTypeBadge } from "../domain/cacheTypes";
import { clusterLook, stackBadgeLabel, waypointMarkerLabel } from "./mapMath";

function el(tag: string, className: string, text?: string): HTMLElement {
  const e = document.createElement(tag);
  e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

function icon(html: HTMLElement, size: [number, number], anchor: [number, number], className = ""): L.DivIcon {
  return L.divIcon({ html, className, iconSize: size, iconAnchor: anchor });
}

export function cacheMarkerIcon(cache: Pick<CacheRecord, "cacheType" | "found" | "archived" | "available">, selected: boolean): L.DivIcon {
  const disabled = !cache.available && !cache.archived;
  const classes = ["gc-marker"];
  if (selected) classes.push("is-selected");
  if (cache.found) classes.push("is-found");
  if (cache.archived) classes.push("is-archived");
  if (disabled) classes.push("is-disabled");
  const marker = el("div", classes.join(" "));
  marker.style.setProperty("--marker-color", cacheTypeBadge(cache.cacheType).hex);
  if (cache.archived) marker.appendChild(el("span", "gc-marker-archived-x", "×"));
  else if (cache.available) marker.appendChild(el("span", "gc-marker-dot"));
  else marker.appendChild(el("span", "gc-marker-disabled-bar"));
  if (cache.found) marker.appendChild(el("span", "gc-marker-found", "✓"));
  return selected ? icon(marker, [28, 28], [14, 14], "gc-marker-wrapper") : icon(marker, [22, 22], [11, 11], "gc-marker-wrapper");
}

export function waypointMarkerIcon(wp: { code: string; prefix: string | null }): L.DivIcon {
  const marker = el("div", "gc-wp-marker", waypointMarkerLabel(wp.prefix));
  marker.title = wp.code;
  return icon(marker, [22, 22], [11, 11]);
}

export function homeMarkerIcon(): L.DivIcon {
  return icon(el("div", "gc-home-marker", "⌂"), [28, 28], [14, 14]);
}

export function radiusCenterIcon(): L.DivIcon {
  return icon(el("div", "gc-radius-center-marker", "⌖"), [26, 26], [13, 13]);
}

export function stackBadgeIcon(count: number): L.DivIcon {
  return icon(el("div", "gc-stack-badge", stackBadgeLabel(count)), [20, 18], [-2, 16]);
}

export function spiderCenterIcon(): L.DivIcon {
  return icon(el("div", "gc-spider-center-dot"), [10, 10], [5, 5]);
}

export function clusterIcon(count: number): L.DivIcon {
  const look = clusterLook(count);
  const bubble = el("div", `gc-cluster-bubble ${look.sizeClass}`, look.label);
  return icon(bubble, [look.size, look.size], [look.size / 2, look.size / 2]);
}

export function measureDotIcon(): L.DivIcon {
  return icon(el("div", "gc-measure-dot"), [12, 12], [6, 6]);
}

/** A tour stop: its number on the type colour; the selected stop larger. */
export function tourStopIcon(number: number, cacheType: string, selected: boolean): L.DivIcon {
  const marker = el("div", `tour-stop-marker${selected ? " is-selected" : ""}`, String(number));
  marker.style.setProperty("--marker-color", cacheTypeBadge(cacheType).hex);
  return selected ? icon(marker, [28, 28], [14, 14]) : icon(marker, [24, 24], [12, 12]);
}

export function tourHomeIcon(): L.DivIcon {
  return icon(el("div", "tour-home-marker", "H"), [24, 24], [12, 12]);
}
