import { describe, expect, it } from "vitest";
import type { CacheRecord } from "../domain/cacheRecord";
import { testCache } from "../domain/testCache";
import { haversineKm } from "../domain/geo";
import { dayNumber, isoWeekOf, milestoneNumbers, parseFindDate, ratingIndex } from "./findDates";
import { computeFindStatistics, meanRating } from "./findStatistics";
import { formatDecimal } from "./statsFormat";

const TODAY = new Date("2024-06-15T12:00:00Z");
const clock = () => TODAY;
let nextId = 1;

function find(patch: Partial<CacheRecord> = {}): CacheRecord {
  const id = nextId++;
  return testCache({ id, gcCode: `GC${id}`, found: true, foundDate: "2024-01-10", ...patch });
}

const stats = (caches: CacheRecord[], opts: { labs?: number; home?: { lat: number; lon: number } | null } = {}) =>
  computeFindStatistics(caches, opts.labs ?? 0, "Lab Cache", "Unbekannt", opts.home ?? null, clock);

const onDates = (...dates: string[]) => dates.map((foundDate) => find({ foundDate }));

describe("reading dates and ratings", () => {
  it.each([
    ["2019-02-29", "2019-02-29"],
    ["29.02.2019", "2019-02-29"],
    ["2024-02-29T08:15:00", "2024-02-29"],
    [" 2024-05-01 rest", "2024-05-01"],
    ["1999-12-31", null],
    ["31.04.2020", null],
    ["2101-01-01", null],
    ["", null],
  ])("%s reads as %s", (text, iso) => {
    expect(parseFindDate(text)?.iso ?? null).toBe(iso);
  });

  it.each([
    [1.25, 1],
    [1.2, 0],
    [1, 0],
    [5, 8],
    [0, null],
    [5.5, null],
    [null, null],
    [Number.NaN, null],
  ])("rating %s has index %s", (value, index) => {
    expect(ratingIndex(value)).toBe(index);
  });

  it("ISO weeks around New Year", () => {
    expect(isoWeekOf(2021, 1, 1)).toEqual({ isoYear: 2020, isoWeek: 53, startIso: "2020-12-28", endIso: "2021-01-03" });
    expect(isoWeekOf(2024, 12, 30)).toEqual({ isoYear: 2025, isoWeek: 1, startIso: "2024-12-30", endIso: "2025-01-05" });
    expect(isoWeekOf(2024, 1, 1).isoWeek).toBe(1);
    expect(isoWeekOf(2023, 1, 1)).toMatchObject({ isoYear: 2022, isoWeek: 52 });
  });

  it("milestone numbers", () => {
    expect(milestoneNumbers(0)).toEqual([]);
    expect(milestoneNumbers(1)).toEqual([1]);
    expect(milestoneNumbers(260)).toEqual([1, 50, 100, 200, 250]);
    expect(milestoneNumbers(15000).slice(-6)).toEqual([7000, 8000, 9000, 10000, 12500, 15000]);
  });
});

describe("computeFindStatistics", () => {
  it("no finds", () => {
    const s = stats([testCache({ found: false })]);
    expect(s).toMatchObject({
      totalFound: 0,
      dbFoundCount: 0,
      totalInScope: 1,
      byType: [],
      milestones: [],
      avgD: null,
      firstIso: null,
      longestStreak: null,
      currentStreak: null,
      longestGap: null,
      recordDay: null,
      distanceStats: null,
      compassStats: null,
      geoExtremes: null,
      favoriteStats: null,
      overallAverages: null,
      bestMonth: null,
      bestWeek: null,
      last365Days: { finds: 0, activeDays: 0, activePct: 0 },
    });
  });

  it("Lab finds from the settings alone", () => {
    const s = stats([], { labs: 250 });
    expect(s.byType.map(({ type, count, pct }) => ({ type, count, pct }))).toEqual([{ type: "Lab Cache", count: 250, pct: 100 }]);
    expect(s.dbFoundCount).toBe(0);
    expect(s.milestones).toEqual([]);
  });

  // The mean from whole half steps, rounded half away from zero; the float mean 1.775 lies below 1.775 and printed "1,77".
  it.each<[string, string, string, number[]]>([
    ["11 × 2 and 9 × 1.5", "1,78", "1.78", [...Array(11).fill(2), ...Array(9).fill(1.5)]],
    ["3, 2.5, 1.5, 1.5", "2,13", "2.13", [3, 2.5, 1.5, 1.5]],
    ["1, 1, 1.5", "1,17", "1.17", [1, 1, 1.5]],
    ["5 alone", "5,00", "5.00", [5]],
  ])("the average difficulty of %s reads %s", (_name, de, en, ratings) => {
    const s = stats(ratings.map((difficulty) => find({ difficulty, terrain: difficulty })));
    expect([formatDecimal(s.avgD, "de"), formatDecimal(s.avgT, "en")]).toEqual([de, en]);
  });

  it("meanRating has no mean without ratings", () => expect(meanRating(0, 0)).toBeNull());

  it("difficulty and terrain steps", () => {
    const s = stats([find({ difficulty: 1.25, terrain: 2 }), find({ difficulty: 0, terrain: 2 }), find({ difficulty: 5.5, terrain: 5 })]);
    expect(s.dCounts[1]).toBe(1);
    expect(s.dCounts.reduce((a, b) => a + b)).toBe(1);
    expect(s.matrixTotal).toBe(1);
    expect(s.matrix[1][2]).toHaveLength(1);
    expect(s.avgD).toBe(1.5);
    expect(s.avgT).toBe(3);
  });

  it("29 February of any year fills its calendar cell; bad dates count as without date", () => {
    const s = stats(onDates("2019-02-29", "29.02.2019", "2024-02-29T08:15:00", "1999-12-31", "31.04.2020"));
    expect(s.calendar[1][28]).toHaveLength(3);
    expect(s.withoutDate).toBe(2);
    expect(s.withDate).toBe(3);
  });

  it("29 February of a common year is the day of 1 March for the per-date figures", () => {
    const s = stats(onDates("2019-02-28", "2019-02-29", "2019-03-01", "2019-03-02"));
    expect(s.activeDays).toBe(3);
    expect(s.longestStreak).toEqual({ days: 3, startIso: "2019-02-28", endIso: "2019-03-02" });
    expect(s.longestGap).toBeNull();
    expect(s.recordDay).toMatchObject({ iso: "2019-03-01", count: 2 });
  });

  it("streak and gap", () => {
    const s = stats(onDates("2024-05-01", "2024-05-02", "2024-05-03", "2024-05-07", "2024-05-08"));
    expect(s.longestStreak).toEqual({ days: 3, startIso: "2024-05-01", endIso: "2024-05-03" });
    expect(s.longestGap).toEqual({ days: 3, startIso: "2024-05-03", endIso: "2024-05-07" });
  });

  it("current streak ends today or yesterday", () => {
    expect(stats(onDates("2024-06-13", "2024-06-14")).currentStreak).toEqual({ days: 2, startIso: "2024-06-13", endIso: "2024-06-14" });
    expect(stats(onDates("2024-06-15")).currentStreak).toMatchObject({ days: 1, endIso: "2024-06-15" });
    expect(stats(onDates("2024-06-13")).currentStreak).toBeNull();
  });

  it("ties: the later record day, the earlier best month", () => {
    const s = stats(onDates("2024-01-05", "2024-01-05", "2024-03-09", "2024-03-09"));
    expect(s.recordDay?.iso).toBe("2024-03-09");
    expect(s.bestMonth).toEqual({ year: 2024, month: 1, count: 2 });
  });

  it("a milestone on a Lab cache moves to the later non-Lab find of its day", () => {
    const caches: CacheRecord[] = [];
    for (let i = 0; i < 97; i++) caches.push(find({ foundDate: `2024-01-${String(1 + (i % 28)).padStart(2, "0")}` }));
    const lab = find({ foundDate: "2024-02-01", cacheType: "Lab Cache" });
    const a = find({ foundDate: "2024-02-01", name: "erste" });
    const b = find({ foundDate: "2024-02-01", name: "zweite" });
    const s = stats([lab, ...caches, a, b]);
    const m100 = s.milestones.find((m) => m.number === 100);
    expect(m100?.cache.name).toBe("zweite");
    expect(m100?.iso).toBe("2024-02-01");
  });

  it("home figures", () => {
    const home = { lat: 50, lon: 8 };
    const atHome = find({ lat: 50, lon: 8 });
    const far = find({ lat: 51, lon: 8 });
    let s = stats([atHome, far], { home });
    expect(s.distanceStats?.nearest).toEqual({ km: 0, cache: atHome });
    expect(s.distanceStats?.bands[0].count).toBe(1);
    expect(s.compassStats?.sectors[0].count).toBe(2);
    s = stats([atHome, far]);
    expect(s.distanceStats).toBeNull();
    expect(s.compassStats).toBeNull();
    expect(s.geoExtremes?.north).toBe(far);
  });

  it("a find at 0/0 is unlocated for every type", () => {
    const bare = find({ lat: 0, lon: 0, cacheType: "Traditional Cache", foundDate: "2024-01-10" });
    const placed = find({ lat: 50, lon: 8, foundDate: "2024-01-10" });
    const other = find({ lat: 50.1, lon: 8, foundDate: "2024-01-10" });
    const s = stats([bare, placed, other], { home: { lat: 49, lon: 8 } });
    expect(s.distanceStats?.count).toBe(2);
    expect(s.compassStats?.count).toBe(2);
    expect(s.geoExtremes?.south).toBe(placed);
    expect(s.maxDistanceInDay?.cacheCount).toBe(2);
  });

  it("owners grouped by letter case, shown in the most frequent spelling", () => {
    const s = stats([find({ owner: "Alice" }), find({ owner: "Alice" }), find({ owner: "alice" }), find({ placedBy: " Bob " })]);
    expect(s.topOwners).toEqual([
      { owner: "Alice", count: 3, pct: 75 },
      { owner: "Bob", count: 1, pct: 25 },
    ]);
    expect(s.distinctOwnerCount).toBe(2);
  });

  it("fastest 100 and last 100", () => {
    const caches: CacheRecord[] = [];
    for (let i = 0; i < 50; i++) caches.push(find({ foundDate: "2024-01-01" }));
    for (let i = 0; i < 50; i++) caches.push(find({ foundDate: "2024-01-20" }));
    for (let i = 0; i < 50; i++) caches.push(find({ foundDate: "2024-01-22" }));
    const s = stats(caches);
    expect(s.fastest100).toEqual({ count: 100, days: 3, startIso: "2024-01-20", endIso: "2024-01-22" });
    expect(s.last100).toEqual(s.fastest100);
    expect(s.fastest1000).toBeNull();
  });

  it("Jasmer grid runs from May 2000 to the current month", () => {
    const s = stats([find({ placedDate: "2000-05-03" }), find({ placedDate: "2010-07-01" })]);
    expect(s.jasmer.rows[0].months.slice(0, 5)).toEqual([null, null, null, null, 1]);
    expect(s.jasmer.rows.at(-1)).toMatchObject({ year: 2024 });
    expect(s.jasmer.rows.at(-1)!.months.slice(5, 7)).toEqual([0, null]);
    expect(s.jasmer.filled).toBe(2);
    expect(s.jasmer.total).toBe(8 + 23 * 12 + 6);
  });

  it("countries, regions and containers leave out Labs and locationless finds", () => {
    const s = stats([
      find({ country: "Deutschland", state: "Hessen" }),
      find({ country: "Deutschland", state: "Bayern" }),
      find({ country: "", container: "" }),
      find({ country: "France", cacheType: "Lab Cache", container: "Virtual" }),
      find({ country: "Spain", cacheType: "Locationless (Reverse) Cache" }),
    ]);
    expect(s.byCountry.map((c) => [c.country, c.count])).toEqual([["Deutschland", 2], ["Unbekannt", 1]]);
    expect(s.distinctCountryCount).toBe(1);
    expect(s.distinctStateCount).toBe(2);
    expect(s.byContainer.map((c) => c.container)).toEqual(["Small", "Unbekannt"]);
  });

  it("the finds of a day are taken in the order they were logged: log id, then time, then row", () => {
    const day = "2024-01-10";
    const a = find({ foundDate: day, lat: 50, foundLogId: 3 });
    const b = find({ foundDate: day, lat: 51, foundLogId: 1 });
    const lab = find({ foundDate: day, lat: 50, foundLogId: 2, cacheType: "Lab Cache" });
    const late = find({ foundDate: `${day}T09:00:00Z`, lat: 51 });
    const early = find({ foundDate: `${day}T08:00:00Z`, lat: 50 });
    const s = stats([a, b, lab, late, early]);
    // b, lab, a, early, late: two one-degree legs (the caches' order would give four).
    expect(s.maxDistanceInDay?.cacheCount).toBe(5);
    expect(s.maxDistanceInDay?.km).toBeCloseTo(2 * haversineKm(50, 8, 51, 8), 6);
    expect(s.milestones[0].cache).toBe(b);
    // A Lab cache comes after the day's other finds in the numbering.
    const onlyLabFirst = stats([find({ foundDate: day, foundLogId: 1, cacheType: "Lab Cache" }), find({ foundDate: day, foundLogId: 2, name: "zweite" })]);
    expect(onlyLabFirst.milestones[0].cache.name).toBe("zweite");
  });

  it("regions of a day are told apart without case, named by the day's first spelling", () => {
    const s = stats([
      find({ foundDate: "2024-01-10", country: "Deutschland", state: "bayern" }),
      find({ foundDate: "2024-01-10", country: " deutschland", state: "Bayern " }),
      find({ foundDate: "2024-01-10", country: "Deutschland", state: "Hessen" }),
      find({ foundDate: "2024-01-10", country: "Österreich", state: "Tirol", cacheType: "Lab Cache" }),
      find({ foundDate: "2024-01-05", country: "Österreich", state: "Tirol" }),
    ]);
    expect(s.mostStatesInDay).toEqual({ count: 2, iso: "2024-01-10", names: ["bayern", "Hessen"] });
    expect(s.mostCountriesInDay).toEqual({ count: 2, iso: "2024-01-10", names: ["deutschland", "Deutschland"] });
  });

  it("an attribute named twice by one cache counts once", () => {
    const s = stats([
      find({ attributes: [{ attributeId: 1, inc: true }, { attributeId: 1, inc: true }, { attributeId: 2, inc: false }] }),
      find({ attributes: [{ attributeId: 1, inc: true }, { attributeId: 1, inc: false }] }),
    ]);
    expect(s.topAttributes.map((e) => [e.attributeId, e.inc, e.count])).toEqual([[1, true, 2], [1, false, 1], [2, false, 1]]);
    expect(s.distinctAttributeCount).toBe(3);
  });

  it("favourite points: count, total, median; a -0 keeps its place among the zeros", () => {
    const s = stats([find({ favoritePoints: 3 }), find({ favoritePoints: 0 }), find({ favoritePoints: null }), find({ favoritePoints: 1 })]);
    expect(s.favoriteStats).toMatchObject({ count: 3, withFavoritesCount: 2, total: 4, median: 1 });
    const zeros = stats([find({ favoritePoints: 0 }), find({ favoritePoints: -0 }), find({ favoritePoints: 5 })]);
    expect(Object.is(zeros.favoriteStats?.median, -0)).toBe(true);
  });

  it("oldest caches: by placing date, then code; Labs left out; ages from the found day", () => {
    const b = find({ gcCode: "GC2B", placedDate: "2001-01-01", foundDate: "2001-01-11" });
    const a = find({ gcCode: "GC2A", placedDate: "2001-01-01", foundDate: "2001-01-31" });
    const lab = find({ placedDate: "2000-06-01", cacheType: "Lab Cache" });
    const before = find({ placedDate: "2024-02-01", foundDate: "2024-01-10" });
    const undated = find({ placedDate: "2003-03-03", foundDate: null });
    const s = stats([b, lab, a, before, undated]);
    expect(s.oldestCaches.map((e) => [e.cache, e.ageDaysAtFind])).toEqual([[a, 30], [b, 10], [undated, null], [before, null]]);
    expect(s.avgCacheAgeDaysAtFind).toBe(20);
    expect(s.oldestPlacedCache?.cache).toBe(lab);
  });
});

describe("day numbers", () => {
  it("match the calendar's UTC days for every date the collections hold", () => {
    const mismatches: string[] = [];
    for (let year = 2000; year <= 2100; year += 1) {
      for (let month = 1; month <= 12; month += 1) {
        for (let day = 1; day <= 31; day += 1) {
          const expected = Math.round(Date.UTC(year, month - 1, day) / 86_400_000);
          if (dayNumber({ year, month, day }) !== expected) mismatches.push(`${year}-${month}-${day}`);
        }
      }
    }
    expect(mismatches).toEqual([]);
  });
});
