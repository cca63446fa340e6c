// The figures of the find statistics that follow the days of the finds:
// streaks, gaps, records, periods, weeks and the ordered list with its
// milestones. Dates are grouped by day number, so 29 February of a common
// year joins 1 March.
import type { CacheRecord } from "../domain/cacheRecord";
import { compareText } from "../domain/collation";
import { dayNumberToIso, findTimestampMs, milestoneNumbers, type FindDate } from "./findDates";
import type { CountPeriod, Milestone, Period } from "./findStatisticsTypes";

/**
 * One dated find, with the fields of its cache that the figures of each day
 * read: they are copied while the caches are walked in their order, so that
 * walking the finds day by day does not reach into every cache record again.
 */
export interface DatedFind {
  /** The found date, YYYY-MM-DD. */
  iso: string;
  day: number;
  lab: boolean;
  /** Has a position of its own (not locationless, not unlocated). */
  placed: boolean;
  /** Counts for countries and regions (neither locationless nor Lab). */
  places: boolean;
  /** The found log's id; a find without one comes last. */
  logId: number;
  lat: number;
  lon: number;
  country: string;
  state: string;
  cache: CacheRecord;
  /** The moment of the find, read on first use (only ties of log ids need it). */
  ms?: number;
}

/** The dated find of a cache; `date` is its found date read, `day` the day number of it. */
export function datedFind(cache: CacheRecord, date: FindDate, day: number, lab: boolean, placed: boolean, places: boolean): DatedFind {
  return {
    iso: date.iso,
    day,
    lab,
    placed,
    places,
    logId: cache.foundLogId ?? Number.POSITIVE_INFINITY,
    lat: cache.lat,
    lon: cache.lon,
    country: cache.country ?? "",
    state: cache.state ?? "",
    cache,
  };
}

function momentOf(f: DatedFind): number {
  if (f.ms === undefined) f.ms = findTimestampMs(f.cache.foundDate, f.iso);
  return f.ms;
}

/** The order in which the finds of one day were logged: log id, time, row id, code. */
export function compareLogOrder(a: DatedFind, b: DatedFind): number {
  return (
    compareNumbers(a.logId, b.logId) ||
    momentOf(a) - momentOf(b) ||
    a.cache.id - b.cache.id ||
    compareText(a.cache.gcCode, b.cache.gcCode)
  );
}

export function compareNumbers(a: number, b: number): number {
  return a === b ? 0 : a < b ? -1 : 1;
}

/**
 * The finds of each day (ascending day numbers, each list in the caches'
 * order) in the order they were logged, and all dated finds by date, non-Lab
 * before Lab, then in that logged order. Sorting each day on its own is
 * cheaper than sorting every find by date first, and stable sorts give the
 * same order.
 */
export function orderFinds(dayLists: Array<[number, DatedFind[]]>): {
  logged: Array<[number, DatedFind[]]>;
  ordered: DatedFind[];
} {
  const logged: Array<[number, DatedFind[]]> = [];
  const ordered: DatedFind[] = [];
  for (const [day, list] of dayLists) {
    const inLogOrder = list.length > 1 ? [...list].sort(compareLogOrder) : list;
    logged.push([day, inLogOrder]);
    let labs = 0;
    for (const f of inLogOrder) {
      if (f.lab) labs += 1;
      else ordered.push(f);
    }
    if (labs) {
      for (const f of inLogOrder) if (f.lab) ordered.push(f);
    }
  }
  return { logged, ordered };
}

function period(startDay: number, endDay: number): Period {
  return { days: endDay - startDay + 1, startIso: dayNumberToIso(startDay), endIso: dayNumberToIso(endDay) };
}

export function longestStreak(days: number[]): Period | null {
  let best: Period | null = null;
  for (let i = 0; i < days.length; ) {
    let j = i;
    while (j + 1 < days.length && days[j + 1] === days[j] + 1) j += 1;
    if (!best || days[j] - days[i] + 1 > best.days) best = period(days[i], days[j]);
    i = j + 1;
  }
  return best;
}

export function longestGap(days: number[]): Period | null {
  let best: Period | null = null;
  for (let i = 0; i + 1 < days.length; i += 1) {
    const gap = days[i + 1] - days[i] - 1;
    if (gap > 0 && (!best || gap > best.days)) {
      best = { days: gap, startIso: dayNumberToIso(days[i]), endIso: dayNumberToIso(days[i + 1]) };
    }
  }
  return best;
}

export function currentStreak(active: Set<number>, today: number): Period | null {
  const end = active.has(today) ? today : active.has(today - 1) ? today - 1 : null;
  if (end === null) return null;
  let start = end;
  while (active.has(start - 1)) start -= 1;
  return period(start, end);
}

/** The N consecutive finds in the fewest days (the earliest run on a tie), and the last N. */
export function findRuns(ordered: DatedFind[], n: number): { fastest: CountPeriod | null; last: CountPeriod | null } {
  if (ordered.length < n) return { fastest: null, last: null };
  const span = (i: number) => Math.max(1, ordered[i + n - 1].day - ordered[i].day + 1);
  const run = (i: number): CountPeriod => {
    const first = ordered[i].day, last = ordered[i + n - 1].day;
    return { count: n, days: span(i), startIso: dayNumberToIso(first), endIso: dayNumberToIso(last) };
  };
  // Only the winning window is turned into dates.
  let best = 0;
  let bestDays = span(0);
  for (let i = 1; i + n <= ordered.length; i += 1) {
    const days = span(i);
    if (days < bestDays) {
      best = i;
      bestDays = days;
    }
  }
  return { fastest: run(best), last: run(ordered.length - n) };
}

/**
 * The n-th find of each milestone number; a milestone that falls on a Lab
 * cache moves to a find of the same day that is not a Lab cache, when there
 * is one, so that a milestone names a cache with a place.
 */
export function milestones(ordered: DatedFind[]): Milestone[] {
  const numbers = milestoneNumbers(ordered.length);
  const chosen = new Map<number, DatedFind>();
  const byDay = new Map<number, number[]>();
  for (const n of numbers) {
    const entry = ordered[n - 1];
    chosen.set(n, entry);
    const list = byDay.get(entry.day) ?? [];
    list.push(n);
    byDay.set(entry.day, list);
  }
  for (const [day, ns] of byDay) {
    const labNumbers = ns.filter((n) => ordered[n - 1].lab);
    if (!labNumbers.length) continue;
    const nonLab = ordered.filter((f) => f.day === day && !f.lab);
    if (!nonLab.length) continue;
    const taken = new Set(ns.filter((n) => !ordered[n - 1].lab).map((n) => ordered[n - 1]));
    const free = nonLab.filter((f) => !taken.has(f));
    const eligible = free.length ? free : nonLab;
    const s = eligible.length, o = labNumbers.length;
    labNumbers.forEach((n, k) => chosen.set(n, eligible[Math.min(s - 1, Math.max(0, s - o) + k)]));
  }
  return numbers.map((n) => {
    const f = chosen.get(n)!;
    return { number: n, iso: f.iso, cache: f.cache };
  });
}
