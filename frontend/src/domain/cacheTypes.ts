// Cache types: the kinds the views treat apart, and the badge of each type.
import type { CacheRecord } from "./cacheRecord";
import { hasMapCoords } from "./location";

export interface TypeBadge {
  short: string;
  colorClass: string;
  hex: string;
}

export function isLabType(cacheType: string): boolean {
  return cacheType.toLowerCase().includes("lab");
}

export function isLocationlessType(cacheType: string): boolean {
  return cacheType.toLowerCase().includes("locationless");
}

const NON_PHYSICAL = ["virtual", "earth", "webcam", "event", "cito", "mega", "giga", "lab", "locationless"];

/** A cache with a container at its place (the map's proximity circles are drawn around these). */
export function isPhysicalCacheType(cacheType: string): boolean {
  const lower = cacheType.toLowerCase();
  return !NON_PHYSICAL.some((word) => lower.includes(word));
}

/** The one rule of a located cache, for every type (a cache made from a bare code stands at 0/0). */
export function hasUsableCoords(cache: Pick<CacheRecord, "lat" | "lon">): boolean {
  return hasMapCoords(cache);
}

const BADGES: Array<{ words: string[]; badge: TypeBadge }> = [
  { words: ["traditional"], badge: { short: "Tradi", colorClass: "badge-tradi", hex: "#10b981" } },
  { words: ["multi"], badge: { short: "Multi", colorClass: "badge-multi", hex: "#f59e0b" } },
  { words: ["unknown", "mystery"], badge: { short: "Mystery", colorClass: "badge-mystery", hex: "#3b82f6" } },
  { words: ["earth"], badge: { short: "Earth", colorClass: "badge-earth", hex: "#06b6d4" } },
  { words: ["virtual"], badge: { short: "Virtual", colorClass: "badge-virtual", hex: "#a855f7" } },
  { words: ["letterbox"], badge: { short: "Letterbox", colorClass: "badge-letterbox", hex: "#ec4899" } },
  { words: ["wherigo"], badge: { short: "Wherigo", colorClass: "badge-wherigo", hex: "#6366f1" } },
  { words: ["event", "cito"], badge: { short: "Event", colorClass: "badge-event", hex: "#ef4444" } },
  { words: ["webcam"], badge: { short: "Webcam", colorClass: "badge-virtual", hex: "#a855f7" } },
  { words: ["lab"], badge: { short: "Lab", colorClass: "badge-lab", hex: "#f97316" } },
];

/** The first row whose words occur in the type wins; an unknown type keeps its own text. */
export function cacheTypeBadge(cacheType: string): TypeBadge {
  const lower = cacheType.toLowerCase();
  const row = BADGES.find(({ words }) => words.some((w) => lower.includes(w)));
  return row ? row.badge : { short: cacheType, colorClass: "badge-other", hex: "#94a3b8" };
}
