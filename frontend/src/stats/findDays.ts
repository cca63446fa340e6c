// The figures of the find statistics that follow the days of the finds:
// streaks, gaps, records, periods, weeks and the ordered list with its
// milestones. Dates are grouped by day number, so 29 February of a common
// year joins 1 March.
import type { CacheRecord } from "../app/data/cacheRecord";
import { compareText } from "../domain/collation";
import { dayNumberToIso, milestoneNumbers, type FindDate } from "./findDates";
import type { CountPeriod, Milestone, Period } from "./findStatisticsTypes";

/** One dated find. */
export interface DatedFind {
  date: FindDate;
  day: number;
  lab: boolean;
  ms: number;
  cache: CacheRecord;
}

const logIdOrLast = (c: CacheRecord) => c.foundLogId ?? Number.POSITIVE_INFINITY;

function compareFindOrder(a: DatedFind, b: DatedFind): number {
  return (
    a.day - b.day ||
    Number(a.lab) - Number(b.lab) ||
    compareNumbers(logIdOrLast(a.cache), logIdOrLast(b.cache)) ||
    a.ms - b.ms ||
    a.cache.id - b.cache.id ||
    compareText(a.cache.gcCode, b.cache.gcCode)
  );
}

export function compareNumbers(a: number, b: number): number {
  return a === b ? 0 : a < b ? -1 : 1;
}

/** Dated finds by date, non-Lab first, then log id, time, row id and code. */
export function orderFinds(finds: DatedFind[]): DatedFind[] {
  return [...finds].sort(compareFindOrder);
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
    return { number: n, iso: f.date.iso, cache: f.cache };
  });
}
