// Speed of the find statistics and of the statistics page on 100,000 generated
// finds: `npx vitest bench --run src/stats/findStatistics.bench.ts` (not part of the test run).
import { bench, describe } from "vitest";
import { testCache } from "../domain/testCache";
import { uiTexts } from "../i18n/uiTexts";
import { computeFindStatistics } from "./findStatistics";
import { profileStatsHtml, standaloneStatsHtml } from "./statsHtml";

let seed = 7;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
const pick = <T,>(list: readonly T[]) => list[Math.floor(random() * list.length)];
const pad = (n: number) => String(n).padStart(2, "0");

const COUNTRIES = ["Deutschland", "Österreich", "Schweiz", "France", "Italy", "Spain", "Denmark", "Poland", "Czechia", "Netherlands", "United States", "Japan"];
const TYPES = ["Traditional Cache", "Multi-cache", "Unknown Cache", "Earthcache", "Letterbox Hybrid", "Virtual Cache", "Event Cache", "Wherigo Cache"];
const CONTAINERS = ["Micro", "Small", "Regular", "Large", "Other", "Virtual"];

const t = uiTexts.de;
const caches = Array.from({ length: 100_000 }, (_, i) => {
  const year = 2005 + Math.floor(random() * 20);
  const placedYear = 2001 + Math.floor(random() * (year - 2000));
  const country = pick(COUNTRIES);
  return testCache({
    id: i + 1,
    gcCode: `GC${(i + 4096).toString(36).toUpperCase()}`,
    name: `Cache ${i}`,
    found: true,
    cacheType: i % 500 === 0 ? "Lab Cache" : pick(TYPES),
    container: pick(CONTAINERS),
    difficulty: 1 + Math.floor(random() * 9) / 2,
    terrain: 1 + Math.floor(random() * 9) / 2,
    foundDate: `${year}-${pad(1 + Math.floor(random() * 12))}-${pad(1 + Math.floor(random() * 28))}T${pad(Math.floor(random() * 24))}:15:00Z`,
    placedDate: `${placedYear}-${pad(1 + Math.floor(random() * 12))}-${pad(1 + Math.floor(random() * 28))}`,
    country,
    state: `Region ${Math.floor(random() * 16)}`,
    lat: 36 + random() * 20,
    lon: -8 + random() * 32,
    elevation: Math.round(random() * 2500) - 50,
    owner: `Owner ${Math.floor(random() * 3000)}`,
    favoritePoints: Math.floor(random() * 40),
    foundLogId: i + 1,
    attributes: Array.from({ length: 1 + Math.floor(random() * 5) }, () => ({ attributeId: 1 + Math.floor(random() * 70), inc: random() < 0.8 })),
  });
});
const home = { lat: 50.1, lon: 8.6 };
const stats = computeFindStatistics(caches, 0, t.statsLabCacheType, t.statsUnknownLabel, home);

describe("find statistics, 100,000 finds", () => {
  bench("computeFindStatistics", () => {
    computeFindStatistics(caches, 0, t.statsLabCacheType, t.statsUnknownLabel, home);
  }, { iterations: 5, time: 0 });
  bench("standaloneStatsHtml", () => {
    standaloneStatsHtml(stats, "Ann", "de", t, null, null);
  }, { iterations: 5, time: 0 });
  bench("profileStatsHtml", () => {
    profileStatsHtml(stats, "Ann", "de", t, null, null);
  }, { iterations: 5, time: 0 });
});
