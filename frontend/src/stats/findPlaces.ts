// The figures of the find statistics that follow where the finds lie:
// distances and directions from home, extremes, and the most places in a day.
import type { CacheRecord } from "../domain/cacheRecord";
import { isLocationlessType } from "../domain/cacheTypes";
import { compareText } from "../domain/collation";
import { haversineKm, initialBearing } from "../domain/geo";
import { hasMapCoords } from "../domain/location";
import type { DatedFind } from "./findDays";
import { dayNumberToIso } from "./findDates";
import { COMPASS_SECTORS, DISTANCE_BANDS, countBands } from "./findTables";
import type { FindStatistics, HomePoint, NamesInDay } from "./findStatisticsTypes";

/** A find with a position of its own (not a locationless cache, not unlocated). */
export function isPlacedFind(c: CacheRecord): boolean {
  return hasMapCoords(c) && !isLocationlessType(c.cacheType ?? "");
}

/**
 * Distances and directions from home of the finds with a position of their
 * own (`placed`, as isPlacedFind picks them); each distance is worked out once
 * for both figures.
 */
export function homeFigures(
  placed: CacheRecord[],
  home: HomePoint | null,
): { distanceStats: FindStatistics["distanceStats"]; compassStats: FindStatistics["compassStats"] } {
  if (!home || !Number.isFinite(home.lat) || !Number.isFinite(home.lon)) return { distanceStats: null, compassStats: null };
  let sum = 0;
  const kms: number[] = [];
  let nearest: { km: number; cache: CacheRecord } | null = null;
  let farthest: { km: number; cache: CacheRecord } | null = null;
  const counts = COMPASS_SECTORS.map(() => 0);
  const maxKm = COMPASS_SECTORS.map(() => 0);
  let count = 0;
  for (const c of placed) {
    const km = haversineKm(home.lat, home.lon, c.lat, c.lon);
    if (!Number.isFinite(km)) continue;
    kms.push(km);
    sum += km;
    if (!nearest || km < nearest.km) nearest = { km, cache: c };
    if (!farthest || km > farthest.km) farthest = { km, cache: c };
    const bearing = initialBearing(home.lat, home.lon, c.lat, c.lon);
    if (!Number.isFinite(bearing)) continue;
    const sector = Math.floor((((bearing + 22.5) % 360) + 360) % 360 / 45) % 8;
    counts[sector] += 1;
    maxKm[sector] = Math.max(maxKm[sector], km);
    count += 1;
  }
  let distance: FindStatistics["distanceStats"] = null;
  if (nearest && farthest) {
    const { bands, max } = countBands(DISTANCE_BANDS, kms);
    distance = { count: kms.length, avgKm: sum / kms.length, nearest, farthest, bands, maxBandCount: max };
  }
  const compass: FindStatistics["compassStats"] = count
    ? {
        count,
        sectors: COMPASS_SECTORS.map((s, i) => ({ ...s, count: counts[i], pct: (counts[i] / count) * 100, maxKm: maxKm[i] })),
        maxSectorCount: Math.max(1, ...counts),
      }
    : null;
  return { distanceStats: distance, compassStats: compass };
}

/** The northern-, southern-, eastern- and westernmost of the finds with a position of their own. */
export function geoExtremes(placed: CacheRecord[]): FindStatistics["geoExtremes"] {
  let ext: NonNullable<FindStatistics["geoExtremes"]> | null = null;
  for (const c of placed) {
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

/**
 * Per day the distinct names that `keyOf` gives its finds; the most, the later
 * day on a tie. `keyOf` answers a number per distinct key (0, 1, 2, … as keys
 * are met) or -1 for none, so that a day's keys are counted by the day each was
 * last seen on, without a set per day; only the winning day is spelled out.
 */
function mostNamesInDay(
  days: Array<[number, DatedFind[]]>,
  keyOf: (f: DatedFind) => number,
  nameOf: (f: DatedFind) => string,
): NamesInDay | null {
  const lastSeen: number[] = [];
  let best = -1, bestCount = 0;
  for (let i = 0; i < days.length; i += 1) {
    let count = 0;
    for (const f of days[i][1]) {
      if (!f.places) continue;
      const key = keyOf(f);
      if (key < 0) continue;
      while (lastSeen.length <= key) lastSeen.push(-1);
      if (lastSeen[key] !== i) {
        lastSeen[key] = i;
        count += 1;
      }
    }
    if (count > 0 && count >= bestCount) (best = i), (bestCount = count);
  }
  if (best < 0) return null;
  // The first find of each key names it.
  const named = new Set<number>();
  const names: string[] = [];
  for (const f of days[best][1]) {
    if (!f.places) continue;
    const key = keyOf(f);
    if (key >= 0 && !named.has(key)) named.add(key), names.push(nameOf(f));
  }
  return { count: bestCount, iso: dayNumberToIso(days[best][0]), names: names.sort(compareText) };
}

/** Numbers for texts: 0, 1, 2, … in the order the texts are first met. */
function textNumbers(): (text: string) => number {
  const numbers = new Map<string, number>();
  return (text) => {
    let n = numbers.get(text);
    if (n === undefined) numbers.set(text, (n = numbers.size));
    return n;
  };
}

const trimmedCountry = (f: DatedFind) => f.country.trim();
const trimmedState = (f: DatedFind) => f.state.trim();

/** The finds of each day in the caches' order. A country is told apart by its name as written, trimmed. */
export function mostCountriesInDay(days: Array<[number, DatedFind[]]>): NamesInDay | null {
  const numberOf = textNumbers();
  const keys = new Map<string, number>();
  const keyOf = ({ country }: DatedFind) => {
    let key = keys.get(country);
    if (key === undefined) {
      const name = country.trim();
      keys.set(country, (key = name ? numberOf(name) : -1));
    }
    return key;
  };
  return mostNamesInDay(days, keyOf, trimmedCountry);
}

/**
 * A region is told apart by its country and its name, both without case; the
 * first spelling of a day names it. The key of each country and region text is
 * made once per call.
 */
export function mostStatesInDay(days: Array<[number, DatedFind[]]>): NamesInDay | null {
  const numberOf = textNumbers();
  const keys = new Map<string, Map<string, number>>();
  const keyOf = ({ country, state }: DatedFind) => {
    let ofCountry = keys.get(country);
    if (!ofCountry) keys.set(country, (ofCountry = new Map()));
    let key = ofCountry.get(state);
    if (key === undefined) {
      const name = state.trim();
      key = name ? numberOf(`${country.trim().toLowerCase()}\u0000${name.toLowerCase()}`) : -1;
      ofCountry.set(state, key);
    }
    return key;
  };
  return mostNamesInDay(days, keyOf, trimmedState);
}

/**
 * The day whose finds, in the order they were logged (`logged`: each day's
 * finds in that order), lie farthest apart along the way.
 */
export function maxDistanceInDay(logged: Array<[number, DatedFind[]]>): FindStatistics["maxDistanceInDay"] {
  let best: { km: number; cacheCount: number; day: number } | null = null;
  for (const [day, finds] of logged) {
    let km = 0, count = 0;
    let last: DatedFind | null = null;
    for (const f of finds) {
      if (!f.placed) continue;
      count += 1;
      if (last) {
        const leg = haversineKm(last.lat, last.lon, f.lat, f.lon);
        if (Number.isFinite(leg)) km += leg;
      }
      last = f;
    }
    if (count < 2) continue;
    if (km > 0 && (!best || km >= best.km)) best = { km, cacheCount: count, day };
  }
  return best && { km: best.km, cacheCount: best.cacheCount, iso: dayNumberToIso(best.day) };
}
