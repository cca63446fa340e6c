// The statistics of the user's finds, as computeFindStatistics answers them.
// Lists of caches hold the cache records themselves.
import type { CacheRecord } from "../domain/cacheRecord";
import type { TypeBadge } from "../domain/cacheTypes";

export interface Period {
  days: number;
  startIso: string;
  endIso: string;
}

export interface CountPeriod extends Period {
  count: number;
}

export interface Band {
  key: string;
  labelDe: string;
  labelEn: string;
  count: number;
  pct: number;
  color: string;
}

export interface CacheAt {
  km: number;
  cache: CacheRecord;
}

export interface Milestone {
  number: number;
  iso: string;
  cache: CacheRecord;
}

export interface TypeCount {
  type: string;
  count: number;
  pct: number;
  meta: TypeBadge;
}

export interface StateCount {
  state: string;
  count: number;
  pct: number;
}

export interface CountryCount {
  country: string;
  count: number;
  pct: number;
  states: StateCount[];
}

export interface ContainerCount {
  container: string;
  count: number;
  pct: number;
  color: string;
}

export interface YearCount {
  year: number;
  count: number;
  months: number[];
}

export interface NamesInDay {
  count: number;
  iso: string;
  names: string[];
}

export interface CompassSector {
  key: string;
  labelDe: string;
  labelEn: string;
  count: number;
  pct: number;
  maxKm: number;
}

export interface FindStatistics {
  dbFoundCount: number;
  appliedLabFinds: number;
  totalFound: number;
  totalInScope: number;
  byType: TypeCount[];
  maxTypeCount: number;
  dCounts: number[];
  tCounts: number[];
  maxDCount: number;
  maxTCount: number;
  /** Mean difficulty and terrain, rounded to two decimals from the exact mean; null without ratings. */
  avgD: number | null;
  avgT: number | null;
  matrix: CacheRecord[][][];
  matrixFilled: number;
  matrixMaxCell: number;
  matrixLoops: number;
  matrixRowSums: number[];
  matrixColSums: number[];
  matrixTotal: number;
  years: YearCount[];
  maxYearCount: number;
  withDate: number;
  withoutDate: number;
  firstIso: string | null;
  lastIso: string | null;
  calendar: Array<Array<CacheRecord[] | null>>;
  calendarFilled: number;
  calendarMaxCell: number;
  calendarLoops: number;
  activeDays: number;
  avgPerActiveDay: number | null;
  longestStreak: Period | null;
  currentStreak: Period | null;
  longestGap: Period | null;
  recordDay: { iso: string; count: number; caches: CacheRecord[] } | null;
  milestones: Milestone[];
  byCountry: CountryCount[];
  maxCountryCount: number;
  distinctCountryCount: number;
  distinctStateCount: number;
  byContainer: ContainerCount[];
  maxContainerCount: number;
  byPlacedYear: Array<{ year: number; count: number }>;
  maxPlacedYearCount: number;
  oldestPlacedCache: { iso: string; cache: CacheRecord } | null;
  elevationCount: number;
  elevationAvg: number | null;
  highestCache: CacheRecord | null;
  lowestCache: CacheRecord | null;
  elevationBands: Band[];
  maxElevationBandCount: number;
  byWeekday: Array<{ dayIndex: number; count: number; pct: number }>;
  maxWeekdayCount: number;
  cumulativeByYear: Array<{ year: number; count: number; cumulative: number }>;
  jasmer: { rows: Array<{ year: number; months: Array<number | null> }>; filled: number; total: number; maxCell: number };
  distanceStats: {
    count: number;
    avgKm: number;
    nearest: CacheAt;
    farthest: CacheAt;
    bands: Band[];
    maxBandCount: number;
  } | null;
  mostCountriesInDay: NamesInDay | null;
  mostStatesInDay: NamesInDay | null;
  maxDistanceInDay: { km: number; cacheCount: number; iso: string } | null;
  last365Days: { finds: number; activeDays: number; activePct: number };
  overallAverages: { perActiveDay: number; perDay: number; perWeek: number; perMonth: number } | null;
  fastest100: CountPeriod | null;
  last100: CountPeriod | null;
  fastest1000: CountPeriod | null;
  last1000: CountPeriod | null;
  bestMonth: { year: number; month: number; count: number } | null;
  bestWeek: { isoYear: number; isoWeek: number; startIso: string; endIso: string; count: number } | null;
  compassStats: { count: number; sectors: CompassSector[]; maxSectorCount: number } | null;
  geoExtremes: { north: CacheRecord; south: CacheRecord; east: CacheRecord; west: CacheRecord } | null;
  topOwners: Array<{ owner: string; count: number; pct: number }>;
  distinctOwnerCount: number;
  topAttributes: Array<{ attributeId: number; inc: boolean; count: number; pct: number }>;
  cachesWithAttributesCount: number;
  distinctAttributeCount: number;
  favoriteStats: {
    count: number;
    withFavoritesCount: number;
    total: number;
    avg: number;
    median: number;
    topCaches: CacheRecord[];
  } | null;
  oldestCaches: Array<{ iso: string; cache: CacheRecord; ageDaysAtFind: number | null }>;
  avgCacheAgeDaysAtFind: number | null;
}

export interface HomePoint {
  lat: number;
  lon: number;
}
