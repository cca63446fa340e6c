// The statistics of the user's finds, computed from the cache list the
// interface holds: one pure function, "today" read once per call from the
// clock it is given.
import type { CacheRecord } from "../domain/cacheRecord";
import { cacheTypeBadge, isLabType, isLocationlessType } from "../domain/cacheTypes";
import { compareText } from "../domain/collation";
import { hasMapCoords } from "../domain/location";
import {
  DAYS_PER_MONTH,
  dayNumber,
  dayNumberToIso,
  isoWeekOf,
  parseFindDate,
  ratingIndex,
  todayDayNumber,
  weekdayOfDayNumber,
} from "./findDates";
import { currentStreak, datedFind, findRuns, longestGap, longestStreak, milestones, orderFinds, type DatedFind } from "./findDays";
import { geoExtremes, homeFigures, maxDistanceInDay, mostCountriesInDay, mostStatesInDay } from "./findPlaces";
import { OldestFinds, favoriteStats, topAttributes, topOwners } from "./findRankings";
import { ELEVATION_BANDS, containerColor, countBands } from "./findTables";
import type { CountryCount, FindStatistics, HomePoint } from "./findStatisticsTypes";

export type Clock = () => Date;

const text = (v: string | null | undefined) => (v ?? "").trim();
const maxOf = (values: number[]) => Math.max(1, ...values);

function increment<K>(map: Map<K, number>, key: K, by = 1) {
  map.set(key, (map.get(key) ?? 0) + by);
}

/** Counts sorted by count descending, then name in the user's collation. */
function ranked(map: Map<string, number>): Array<[string, number]> {
  return [...map.entries()].sort((a, b) => b[1] - a[1] || compareText(a[0], b[0]));
}

function yearRange<T>(counts: Map<number, T>, empty: () => T): Array<[number, T]> {
  if (!counts.size) return [];
  const years = [...counts.keys()];
  const out: Array<[number, T]> = [];
  for (let y = Math.min(...years); y <= Math.max(...years); y += 1) out.push([y, counts.get(y) ?? empty()]);
  return out;
}

const LAB = 1, LOCATIONLESS = 2;

/** The Lab and locationless flags of a type text, worked out once per distinct text of a call. */
function typeFlagReader(): (type: string) => number {
  const memo = new Map<string, number>();
  return (type) => {
    let flags = memo.get(type);
    if (flags === undefined) {
      flags = (isLabType(type) ? LAB : 0) | (isLocationlessType(type) ? LOCATIONLESS : 0);
      memo.set(type, flags);
    }
    return flags;
  };
}

/** `finds`: the finds that count for countries and regions (neither locationless nor Lab). */
function countries(finds: CacheRecord[], unknown: string): Pick<
  FindStatistics,
  "byCountry" | "maxCountryCount" | "distinctCountryCount" | "distinctStateCount"
> {
  const byCountry = new Map<string, number>();
  const states = new Map<string, Map<string, number>>();
  for (const c of finds) {
    const country = text(c.country) || unknown;
    increment(byCountry, country);
    const state = text(c.state);
    if (state) {
      const m = states.get(country) ?? new Map<string, number>();
      increment(m, state);
      states.set(country, m);
    }
  }
  const sum = [...byCountry.values()].reduce((s, n) => s + n, 0);
  let stateCount = 0;
  const list: CountryCount[] = ranked(byCountry).map(([country, count]) => {
    const ofCountry = ranked(states.get(country) ?? new Map()).map(([state, n]) => ({ state, count: n, pct: (n / count) * 100 }));
    stateCount += ofCountry.length;
    return { country, count, pct: (count / sum) * 100, states: ofCountry };
  });
  return {
    byCountry: list,
    maxCountryCount: maxOf(list.map((c) => c.count)),
    distinctCountryCount: list.filter((c) => c.country !== unknown).length,
    distinctStateCount: stateCount,
  };
}

/** Key of a month in the count of placing months. */
const monthKey = (year: number, month: number) => year * 12 + month - 1;

function jasmer(placedMonths: Map<number, number>, latestPlaced: { year: number; month: number } | null, now: Date) {
  let end = { year: now.getFullYear(), month: now.getMonth() + 1 };
  if (latestPlaced && (latestPlaced.year > end.year || (latestPlaced.year === end.year && latestPlaced.month > end.month))) {
    end = latestPlaced;
  }
  const rows: FindStatistics["jasmer"]["rows"] = [];
  let filled = 0, total = 0, maxCell = 0;
  for (let year = 2000; year <= end.year; year += 1) {
    const months: Array<number | null> = [];
    for (let month = 1; month <= 12; month += 1) {
      if ((year === 2000 && month < 5) || (year === end.year && month > end.month)) {
        months.push(null);
        continue;
      }
      const n = placedMonths.get(monthKey(year, month)) ?? 0;
      months.push(n);
      total += 1;
      if (n > 0) filled += 1;
      maxCell = Math.max(maxCell, n);
    }
    rows.push({ year, months });
  }
  return { rows, filled, total, maxCell };
}

/**
 * The statistics of the finds among `caches`. `labFinds` Lab finds from the
 * settings are added under `labLabel`; `unknownLabel` names an empty type,
 * container or country; `home` is the point distances and directions start from.
 */
/**
 * The mean rating of `n` ratings lying `steps` half steps above 1 in all, rounded to two decimals half away
 * from zero from the exact mean (1.775 gives 1.78, which the float 1.775, a little below it, would not).
 */
export function meanRating(steps: number, n: number): number | null {
  if (n === 0) return null;
  // mean × 100 = 100 × (2n + steps) / (2n); rounded in whole numbers
  const hundredths = Math.floor((100 * (2 * n + steps) * 2 + 2 * n) / (4 * n));
  return hundredths / 100;
}

export function computeFindStatistics(
  caches: CacheRecord[],
  labFinds: number,
  labLabel: string,
  unknownLabel: string,
  home: HomePoint | null,
  clock: Clock = () => new Date(),
): FindStatistics {
  const now = clock();
  const today = todayDayNumber(now);
  const finds = caches.filter((c) => c.found);
  const labApplied = labFinds > 0 ? Math.floor(labFinds) : 0;
  const totalFound = finds.length + labApplied;

  const types = new Map<string, number>();
  const containers = new Map<string, number>();
  const dCounts = Array(9).fill(0) as number[];
  const tCounts = Array(9).fill(0) as number[];
  // Ratings count in half steps above 1 (whole numbers), so their means come out exact.
  let dSteps = 0, dN = 0, tSteps = 0, tN = 0;
  const matrix: CacheRecord[][][] = Array.from({ length: 9 }, () => Array.from({ length: 9 }, () => []));
  const yearCounts = new Map<number, { count: number; months: number[] }>();
  const calendar = DAYS_PER_MONTH.map((days) => Array.from({ length: 31 }, (_, d) => (d < days ? ([] as CacheRecord[]) : null)));
  const weekdays = Array(7).fill(0) as number[];
  const dated: DatedFind[] = [];
  let withoutDate = 0;
  const placedYears = new Map<number, number>();
  const placedMonths = new Map<number, number>();
  let latestPlaced: { year: number; month: number } | null = null;
  let oldestPlaced: FindStatistics["oldestPlacedCache"] = null;
  const elevations: number[] = [];
  let highest: CacheRecord | null = null, lowest: CacheRecord | null = null;
  // The finds with a position of their own and those that count for countries.
  const placedFinds: CacheRecord[] = [];
  const placeFinds: CacheRecord[] = [];
  const oldest = new OldestFinds();
  const flagsOf = typeFlagReader();

  for (const c of finds) {
    const type = text(c.cacheType);
    increment(types, type || unknownLabel);
    const flags = flagsOf(c.cacheType ?? "");
    const lab = (flags & LAB) !== 0, locationless = (flags & LOCATIONLESS) !== 0;
    const placed = !locationless && hasMapCoords(c);
    const places = !locationless && !lab;
    if (placed) placedFinds.push(c);
    if (places) placeFinds.push(c);
    if (!lab) increment(containers, text(c.container) || unknownLabel);
    const d = ratingIndex(c.difficulty), t = ratingIndex(c.terrain);
    if (d !== null) (dCounts[d] += 1), (dSteps += d), (dN += 1);
    if (t !== null) (tCounts[t] += 1), (tSteps += t), (tN += 1);
    if (d !== null && t !== null) matrix[d][t].push(c);

    const date = parseFindDate(c.foundDate);
    let foundDay: number | null = null;
    if (date) {
      const y = yearCounts.get(date.year) ?? { count: 0, months: Array(12).fill(0) as number[] };
      y.count += 1;
      y.months[date.month - 1] += 1;
      yearCounts.set(date.year, y);
      calendar[date.month - 1][date.day - 1]!.push(c);
      const day = (foundDay = dayNumber(date));
      weekdays[weekdayOfDayNumber(day)] += 1;
      dated.push(datedFind(c, date, day, lab, placed, places));
    } else {
      withoutDate += 1;
    }

    const placedOn = parseFindDate(c.placedDate);
    if (placedOn) {
      increment(placedYears, placedOn.year);
      increment(placedMonths, monthKey(placedOn.year, placedOn.month));
      if (!latestPlaced || placedOn.year > latestPlaced.year || (placedOn.year === latestPlaced.year && placedOn.month > latestPlaced.month)) {
        latestPlaced = { year: placedOn.year, month: placedOn.month };
      }
      if (!oldestPlaced || placedOn.iso < oldestPlaced.iso) oldestPlaced = { iso: placedOn.iso, cache: c };
      if (!lab) {
        const age = foundDay !== null ? foundDay - dayNumber(placedOn) : null;
        oldest.add({ iso: placedOn.iso, cache: c, ageDaysAtFind: age !== null && age >= 0 ? age : null });
      }
    }

    if (typeof c.elevation === "number" && Number.isFinite(c.elevation)) {
      elevations.push(c.elevation);
      if (!highest || c.elevation > (highest.elevation as number)) highest = c;
      if (!lowest || c.elevation < (lowest.elevation as number)) lowest = c;
    }
  }
  if (labApplied > 0) increment(types, labLabel, labApplied);

  const byType = ranked(types).map(([type, count]) => ({ type, count, pct: (count / totalFound) * 100, meta: cacheTypeBadge(type) }));
  const rowSums = matrix.map((row) => row.reduce((s, cell) => s + cell.length, 0));
  const colSums = Array.from({ length: 9 }, (_, ti) => matrix.reduce((s, row) => s + row[ti].length, 0));
  const cellCounts = matrix.flat().map((cell) => cell.length);
  const calendarCounts = calendar.flat().filter((cell): cell is CacheRecord[] => cell !== null).map((cell) => cell.length);

  // Per-date figures, by day number.
  const byDay = new Map<number, DatedFind[]>();
  for (const f of dated) {
    const list = byDay.get(f.day) ?? [];
    list.push(f);
    byDay.set(f.day, list);
  }
  const days = [...byDay.keys()].sort((a, b) => a - b);
  const dayLists = days.map((day) => [day, byDay.get(day)!] as [number, DatedFind[]]);
  // The last of the days with the most finds.
  let record: [number, DatedFind[]] | null = null;
  for (const entry of dayLists) if (!record || entry[1].length >= record[1].length) record = entry;
  const recordDay: FindStatistics["recordDay"] = record && {
    iso: dayNumberToIso(record[0]),
    count: record[1].length,
    caches: record[1].map((f) => f.cache),
  };
  const withDate = finds.length - withoutDate;
  const recent = dayLists.filter(([day]) => day >= today - 364 && day <= today);
  const recentFinds = recent.reduce((s, [, list]) => s + list.length, 0);
  const firstDay = days.length ? days[0] : null;
  const overallAverages =
    firstDay !== null && withDate > 0 && days.length > 0
      ? (() => {
          const perDay = withDate / Math.max(1, today - firstDay + 1);
          return { perActiveDay: withDate / days.length, perDay, perWeek: perDay * 7, perMonth: perDay * 30.436875 };
        })()
      : null;

  const { logged, ordered } = orderFinds(dayLists);
  const run100 = findRuns(ordered, 100);
  const run1000 = findRuns(ordered, 1000);

  const years = yearRange(yearCounts, () => ({ count: 0, months: Array(12).fill(0) as number[] })).map(([year, y]) => ({
    year,
    count: y.count,
    months: y.months,
  }));
  let bestMonth: FindStatistics["bestMonth"] = null;
  for (const y of years) {
    y.months.forEach((count, i) => {
      if (count > 0 && (!bestMonth || count > bestMonth.count)) bestMonth = { year: y.year, month: i + 1, count };
    });
  }
  // Weeks by the day number of their Monday; only the best one is spelled out.
  const weekCounts = new Map<number, number>();
  for (const f of dated) {
    const monday = f.day - weekdayOfDayNumber(f.day);
    weekCounts.set(monday, (weekCounts.get(monday) ?? 0) + 1);
  }
  let bestMonday: number | null = null;
  for (const [monday, count] of weekCounts) {
    const top = bestMonday === null ? 0 : weekCounts.get(bestMonday)!;
    if (bestMonday === null || count > top || (count === top && monday < bestMonday)) bestMonday = monday;
  }
  let bestWeek: FindStatistics["bestWeek"] = null;
  if (bestMonday !== null) {
    const date = parseFindDate(dayNumberToIso(bestMonday))!;
    bestWeek = { ...isoWeekOf(date.year, date.month, date.day), count: weekCounts.get(bestMonday)! };
  }

  let cumulative = 0;
  const byContainer = ranked(containers);
  const containerSum = byContainer.reduce((s, [, n]) => s + n, 0);
  const placedYearList = yearRange(placedYears, () => 0).map(([year, count]) => ({ year, count }));
  const { bands: elevationBands, max: maxElevationBandCount } = countBands(ELEVATION_BANDS, elevations);
  const fromHome = homeFigures(placedFinds, home);

  return {
    dbFoundCount: finds.length,
    appliedLabFinds: labApplied,
    totalFound,
    totalInScope: caches.length,
    byType,
    maxTypeCount: maxOf(byType.map((e) => e.count)),
    dCounts,
    tCounts,
    maxDCount: maxOf(dCounts),
    maxTCount: maxOf(tCounts),
    avgD: meanRating(dSteps, dN),
    avgT: meanRating(tSteps, tN),
    matrix,
    matrixFilled: cellCounts.filter((n) => n > 0).length,
    matrixMaxCell: Math.max(0, ...cellCounts),
    matrixLoops: cellCounts.every((n) => n > 0) ? Math.min(...cellCounts) : 0,
    matrixRowSums: rowSums,
    matrixColSums: colSums,
    matrixTotal: rowSums.reduce((s, n) => s + n, 0),
    years,
    maxYearCount: maxOf(years.map((y) => y.count)),
    withDate,
    withoutDate,
    firstIso: days.length ? dayNumberToIso(days[0]) : null,
    lastIso: days.length ? dayNumberToIso(days[days.length - 1]) : null,
    calendar,
    calendarFilled: calendarCounts.filter((n) => n > 0).length,
    calendarMaxCell: Math.max(0, ...calendarCounts),
    calendarLoops: calendarCounts.every((n) => n > 0) ? Math.min(...calendarCounts) : 0,
    activeDays: days.length,
    avgPerActiveDay: days.length ? withDate / days.length : null,
    longestStreak: longestStreak(days),
    currentStreak: currentStreak(new Set(days), today),
    longestGap: longestGap(days),
    recordDay,
    milestones: milestones(ordered),
    ...countries(placeFinds, unknownLabel),
    byContainer: byContainer.map(([container, count]) => ({
      container,
      count,
      pct: (count / containerSum) * 100,
      color: containerColor(container),
    })),
    maxContainerCount: maxOf(byContainer.map(([, n]) => n)),
    byPlacedYear: placedYearList,
    maxPlacedYearCount: maxOf(placedYearList.map((p) => p.count)),
    oldestPlacedCache: oldestPlaced,
    elevationCount: elevations.length,
    elevationAvg: elevations.length ? elevations.reduce((s, e) => s + e, 0) / elevations.length : null,
    highestCache: highest,
    lowestCache: lowest,
    elevationBands,
    maxElevationBandCount,
    byWeekday: weekdays.map((count, dayIndex) => ({ dayIndex, count, pct: withDate ? (count / withDate) * 100 : 0 })),
    maxWeekdayCount: maxOf(weekdays),
    cumulativeByYear: years.map((y) => ({ year: y.year, count: y.count, cumulative: (cumulative += y.count) })),
    jasmer: jasmer(placedMonths, latestPlaced, now),
    distanceStats: fromHome.distanceStats,
    mostCountriesInDay: mostCountriesInDay(dayLists),
    mostStatesInDay: mostStatesInDay(dayLists),
    maxDistanceInDay: maxDistanceInDay(logged),
    last365Days: { finds: recentFinds, activeDays: recent.length, activePct: (recent.length / 365) * 100 },
    overallAverages,
    fastest100: run100.fastest,
    last100: run100.last,
    fastest1000: run1000.fastest,
    last1000: run1000.last,
    bestMonth,
    bestWeek,
    compassStats: fromHome.compassStats,
    geoExtremes: geoExtremes(placedFinds),
    ...topOwners(finds),
    ...topAttributes(finds),
    favoriteStats: favoriteStats(finds),
    ...oldest.figures(),
  };
}
