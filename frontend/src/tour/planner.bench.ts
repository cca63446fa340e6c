// Speed of the two computations the dialogs run on the interface thread:
// `npx vitest bench --run src/tour/planner.bench.ts` (not part of the test run).
import { bench, describe } from "vitest";
import { analyzeCacheHealth } from "../domain/health";
import { testCache } from "../domain/testCache";
import { optimizeTour } from "./tourMath";

let seed = 42;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);

const stops = Array.from({ length: 400 }, () => ({ lat: 47 + random() * 8, lon: 6 + random() * 9 }));
const caches = Array.from({ length: 100_000 }, (_, i) =>
  testCache({
    gcCode: `GC${i.toString(36).toUpperCase()}`,
    lat: i % 997 === 0 ? 0 : 47 + random() * 8,
    lon: i % 997 === 0 ? 0 : 6 + random() * 9,
    available: i % 13 !== 0,
    archived: i % 29 === 0,
    found: i % 7 === 0,
    consecutiveDnfCount: i % 5,
    hasNeedsMaintenance: i % 17 === 0,
    lastFoundDate: i % 3 === 0 ? null : `20${10 + (i % 14)}-0${1 + (i % 9)}-15`,
    logCount: i % 11,
    importedAt: `2024-0${1 + (i % 9)}-01 10:00:00`,
  }),
);
const now = Date.UTC(2025, 0, 1);

describe("dialog computations", () => {
  bench("optimizeTour, 400 random stops, round trip", () => {
    optimizeTour(stops, { startPoint: null, roundTrip: true, keepFirstFixed: false });
  }, { iterations: 5, time: 0 });
  bench("analyzeCacheHealth, 100,000 caches", () => {
    analyzeCacheHealth(caches, { dnfMinCount: 2, unfoundDays: 365, staleDays: 180 }, now);
  }, { iterations: 5, time: 0 });
});
