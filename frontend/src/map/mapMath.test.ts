import { describe, expect, it } from "vitest";
import { testCache } from "../domain/testCache";
import {
  buildStacks,
  cacheTooltipHtml,
  clusterLook,
  escapeTooltipHtml,
  focusZoom,
  formatFoundDate,
  gatherPick,
  makeStackGroup,
  spiderLayout,
  stackBadgeLabel,
  stackKey,
  stackTooltipHtml,
  waypointTooltipHtml,
} from "./mapMath";
import { mapDe } from "../i18n/texts/map";

describe("stackKey", () => {
  it.each([
    [50.000009, 8.000009, "2500000,400000"],
    [50.00002, 8.0, "2500001,400000"], // 1 m apart but one step further
    [-0.00001, 0.00001, "0,1"],
  ])("(%f, %f) → %s", (lat, lon, key) => {
    expect(stackKey(lat, lon)).toBe(key);
  });

  it("stacks only located caches", () => {
    const stacks = buildStacks([
      testCache({ gcCode: "GC1", lat: 50, lon: 8 }),
      testCache({ gcCode: "GC2", lat: 50.000001, lon: 8 }),
      testCache({ gcCode: "GC3", lat: 0, lon: 0 }),
    ]);
    expect([...stacks.values()].map((m) => m.map((c) => c.gcCode))).toEqual([["GC1", "GC2"]]);
  });
});

describe("spiderLayout", () => {
  const radius = (p: { x: number; y: number }) => Math.hypot(p.x, p.y);
  it.each([
    [2, 30],
    [8, 42],
  ])("%d members lie on a circle of radius %d, the first straight above", (n, r) => {
    const pts = spiderLayout(n);
    expect(pts).toHaveLength(n);
    for (const p of pts) expect(radius(p)).toBeCloseTo(r, 9);
    expect(pts[0].x).toBeCloseTo(0, 9);
    expect(pts[0].y).toBeCloseTo(-r, 9);
  });

  it("9 members lie on a growing spiral", () => {
    const radii = spiderLayout(9).map(radius);
    expect(radii[0]).toBeCloseTo(26, 9);
    for (let i = 1; i < radii.length; i++) expect(radii[i]).toBeGreaterThan(radii[i - 1]);
  });
});

describe("cluster and badge looks", () => {
  it.each([
    [19, 32, "sm", "19"],
    [20, 38, "md", "20"],
    [100, 44, "lg", "100"],
    [1234, 44, "lg", "1.2k"],
  ])("%d caches → %d px %s %s", (n, size, cls, label) => {
    expect(clusterLook(n)).toEqual({ size, sizeClass: cls, label });
  });

  it.each([
    [2, "2"],
    [99, "99"],
    [150, "99+"],
  ])("stack of %d → %s", (n, label) => expect(stackBadgeLabel(n)).toBe(label));
});

describe("zoom and dates", () => {
  it.each([
    [17, 17],
    [10, 15],
  ])("focus at zoom %d flies to %d", (z, to) => expect(focusZoom(z)).toBe(to));

  it.each([
    ["2023-05-01T10:30:00Z", "2023-05-01 10:30:00"],
    ["2023-05-01T10:30:00z", "2023-05-01 10:30:00"],
    ["2023-05-01T10:30:00+02:00", "2023-05-01 10:30:00"],
    ["2023-05-01T10:30:00-0500", "2023-05-01 10:30:00"],
    ["2023-05-01", "2023-05-01"],
    [null, "–"],
  ])("found date %j → %j", (raw, shown) => expect(formatFoundDate(raw)).toBe(shown));
});

describe("tooltips never carry markup from the data", () => {
  const hostile = '<img src=x onerror="alert(1)">';
  it("escapes the five characters", () => {
    expect(escapeTooltipHtml(`a&b<c>"d'`)).toBe("a&amp;b&lt;c&gt;&quot;d&#39;");
  });

  it.each([
    ["cache", cacheTooltipHtml(testCache({ gcCode: hostile, name: hostile }))],
    ["waypoint", waypointTooltipHtml({ code: hostile, name: hostile, waypointType: hostile })],
    ["stack", stackTooltipHtml([testCache({ gcCode: hostile, name: hostile }), testCache({ gcCode: "GC2", name: "x" })], mapDe)],
  ])("a hostile %s shows as text and runs nothing", (_kind, html) => {
    const host = document.createElement("div");
    host.innerHTML = html;
    expect(host.querySelector("img")).toBeNull();
    expect(host.textContent).toContain(hostile);
    expect(html).not.toMatch(/style=/);
  });

  it("stack tooltip lists six members and the rest as a count", () => {
    const members = Array.from({ length: 8 }, (_, i) => testCache({ gcCode: `GC${i}`, name: `N${i}` }));
    const host = document.createElement("div");
    host.innerHTML = stackTooltipHtml(members, mapDe);
    expect(host.querySelectorAll("strong")).toHaveLength(7);
    expect(host.textContent).toContain("… und 2 weitere");
  });
});

describe("the pick", () => {
  const toScreen = (lat: number, lon: number) => ({ x: lon * 100000, y: -lat * 100000 });
  const a = testCache({ gcCode: "GCB", lat: 50, lon: 8 });
  const sameStep = testCache({ gcCode: "GCA", lat: 50.000001, lon: 8 });
  const near = testCache({ gcCode: "GCC", lat: 50, lon: 8.00013 }); // 13 px on this scale
  const far = testCache({ gcCode: "GCD", lat: 50, lon: 8.00015 }); // 15 px

  it("gathers the same step and everything within 14 px, sorted by code", () => {
    const group = gatherPick(a, [a, sameStep, near, far], toScreen);
    expect(group.map((c) => c.gcCode)).toEqual(["GCB", "GCA", "GCC"]);
    const stack = makeStackGroup(group);
    expect(stack.caches.map((c) => c.gcCode)).toEqual(["GCA", "GCB", "GCC"]);
    expect(stack.centerLat).toBeCloseTo((50 + 50.000001 + 50) / 3, 9);
  });
});
