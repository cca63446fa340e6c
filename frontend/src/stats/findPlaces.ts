// The figures of the find statistics that follow where the finds lie:
// distances and directions from home, extremes, and the most places in a day.
import type { CacheRecord } from "../app/data/cacheRecord";
import { isLabType, isLocationlessType } from "../domain/cacheTypes";
import { compareText } from "../domain/collation";
import { haversineKm, initialBearing } from "../domain/geo";
import { hasMapCoords } from "../domain/location";
import { compareNumbers, type DatedFind } from "./findDays";
import { dayNumberToIso } from "./findDates";
import { COMPASS_SECTORS, DISTANCE_BANDS, countBands } from "./findTables";
import type { FindStatistics, HomePoint, NamesInDay } from "./findStatisticsTypes";

/** A find with a position of its own (not a locationless cache, not unlocated). */
export function isPlacedFind(c: CacheRecord): boolean {
  return hasMapCoords(c) && !isLocationlessType(c.cacheType ?? "");
}

export function distanceStats(finds: CacheRecord[], home: HomePoint | null): FindStatistics["distanceStats"] {
  if (!home || !Number.isFinite(home.lat) || !Number.isFinite(home.lon)) return null;
  let sum = 0;
  const kms: number[] = [];
  let nearest: { km: number; cache: CacheRecord } | null = null;
  let farthest: { km: number; cache: CacheRecord } | null = null;
  for (const c of finds) {
    if (!isPlacedFind(c)) continue;
    const km = haversineKm(home.lat, home.lon, c.lat, c.lon);
    if (!Number.isFinite(km)) continue;
    kms.push(km);
    sum += km;
    if (!nearest || km < nearest.km) nearest = { km, cache: c };
    if (!farthest || km > farthest.km) farthest = { km, cache: c };
  }
  if (!nearest || !farthest) return null;
  const { bands, max } = countBands(DISTANCE_BANDS, kms);
  return { count: kms.length, avgKm: sum / kms.length, nearest, farthest, bands, maxBandCount: max };
}

export function compassStats(finds: CacheRecord[], home: HomePoint | null): FindStatistics["compassStats"] {
  if (!home || !Number.isFinite(home.lat) || !Number.isFinite(home.lon)) return null;
  const counts = COMPASS_SECTORS.map(() => 0);
  const maxKm = COMPASS_SECTORS.map(() => 0);
  let count = 0;
  for (const c of finds) {
    if (!isPlacedFind(c)) continue;
    const km = haversineKm(home.lat, home.lon, c.lat, c.lon);
    const bearing = initialBearing(home.lat, home.lon, c.lat, c.lon);
    if (!Number.isFinite(km) || !Number.isFinite(bearing)) continue;
    const sector = Math.floor((((bearing + 22.5) % 360) + 360) % 360 / 45) % 8;
    counts[sector] += 1;
    maxKm[sector] = Math.max(maxKm[sector], km);
    count += 1;
  }
  if (!count) return null;
  const sectors = COMPASS_SECTORS.map((s, i) => ({ ...s, count: counts[i], pct: (counts[i] / count) * 100, maxKm: maxKm[i] }));
  return { count, sectors, maxSectorCount: Math.max(1, ...counts) };
}

export function geoExtremes(finds: CacheRecord[]): FindStatistics["geoExtremes"] {
  let ext: NonNullable<FindStatistics["geoExtremes"]> | null = null;
  for (const c of finds) {
    if (!isPlacedFind(c)) continue;
    if (!ext) {
      ext = { north: c, south: c, east: c, west: c };
      continue;
    }
    if (c.lat > ext.north.lat) ext.north = c;
    if (c.lat < ext.south.lat) ext.south = c;
    if (c.lon > ext.east.lon) ext.east = c;
    if (c.lon < ext.west.lon) ext.west = c;
  }
  return ext;
}

const countsForPlaces = (c: CacheRecord) => !isLocationlessType(c.cacheType ?? "") && !isLabType(c.cacheType ?? "");

/** Per day the distinct names that `keyOf` gives its finds; the most, the later day on a tie. */
function mostNamesInDay(
  days: Array<[number, CacheRecord[]]>,
  keyOf: (c: CacheRecord) => { key: string; name: string } | null,
): NamesInDay | null {
  // The winning day is spelled out once at the end; ties on later days are frequent.
  let best: { day: number; names: Map<string, string> } | null = null;
  for (const [day, caches] of days) {
    const names = new Map<string, string>();
    for (const c of caches) {
      if (!countsForPlaces(c)) continue;
      const k = keyOf(c);
      if (k && !names.has(k.key)) names.set(k.key, k.name);
    }
    if (names.size > 0 && (!best || names.size >= best.names.size)) best = { day, names };
  }
  return best && { count: best.names.size, iso: dayNumberToIso(best.day), names: [...best.names.values()].sort(compareText) };
}

export function mostCountriesInDay(days: Array<[number, CacheRecord[]]>): NamesInDay | null {
  return mostNamesInDay(days, (c) => {
    const country = (c.country ?? "").trim();
    return country ? { key: country, name: country } : null;
  });
}

export function mostStatesInDay(days: Array<[number, CacheRecord[]]>): NamesInDay | null {
  return mostNamesInDay(days, (c) => {
    const state = (c.state ?? "").trim();
    if (!state) return null;
    return { key: `${(c.country ?? "").trim().toLowerCase()}\u0000${state.toLowerCase()}`, name: state };
  });
}

/** The day whose finds, in the order they were logged, lie farthest apart along the way. */
export function maxDistanceInDay(days: Array<[number, DatedFind[]]>): FindStatistics["maxDistanceInDay"] {
  let best: { km: number; cacheCount: number; day: number } | null = null;
  for (const [day, finds] of days) {
    const placed = finds
      .filter((f) => isPlacedFind(f.cache))
      .sort(
        (a, b) =>
          compareNumbers(a.cache.foundLogId ?? Infinity, b.cache.foundLogId ?? Infinity) ||
          a.ms - b.ms ||
          a.cache.id - b.cache.id ||
          compareText(a.cache.gcCode, b.cache.gcCode),
      );
    if (placed.length < 2) continue;
    let km = 0;
    for (let i = 1; i < placed.length; i += 1) {
      const leg = haversineKm(placed[i - 1].cache.lat, placed[i - 1].cache.lon, placed[i].cache.lat, placed[i].cache.lon);
      if (Number.isFinite(leg)) km += leg;
    }
    if (km > 0 && (!best || km >= best.km)) best = { km, cacheCount: placed.length, day };
  }
  return best && { km: best.km, cacheCount: best.cacheCount, iso: dayNumberToIso(best.day) };
}
