import { describe, expect, it } from "vitest";
import { EARTH_RADIUS_KM } from "../domain/geo";
import {
  IDLE_TOOLS,
  circleFromDrag,
  circlePreviewRadiusM,
  measureSummary,
  polygonFromPoints,
  rectFromDrag,
  toolReducer,
  type ToolAction,
  type ToolState,
} from "./areaTools";

const north = (metres: number) => ({ lat: 50 + ((metres / 1000 / EARTH_RADIUS_KM) * 180) / Math.PI, lon: 8 });
const start = { lat: 50, lon: 8 };

describe("finished shapes", () => {
  it("a circle dragged 15 m sets no area; 25 m sets 0.025 km", () => {
    expect(circleFromDrag(start, north(15))).toBeNull();
    expect(circlePreviewRadiusM(start, north(15))).toBe(25);
    const area = circleFromDrag(start, north(25));
    expect(area?.kind).toBe("circle");
    expect(area && area.kind === "circle" && area.radiusKm).toBeCloseTo(0.025, 9);
  });

  it("a rectangle of a single click sets none; a drag gives normalised bounds", () => {
    expect(rectFromDrag(start, start)).toBeNull();
    expect(rectFromDrag({ lat: 51, lon: 9 }, { lat: 50, lon: 8 })).toEqual({ kind: "rect", south: 50, west: 8, north: 51, east: 9 });
  });

  it("a polygon needs three points", () => {
    expect(polygonFromPoints([start, north(100)])).toBeNull();
    expect(polygonFromPoints([start, north(100), { lat: 50, lon: 8.01 }])?.kind).toBe("polygon");
  });
});

describe("tool modes", () => {
  const run = (actions: ToolAction[], from: ToolState = IDLE_TOOLS) => actions.reduce(toolReducer, from);

  it("drawing and measuring exclude each other and Escape ends both", () => {
    const measuring = run([{ type: "toggle-measure" }, { type: "measure-point", point: start }]);
    expect(measuring.measurePoints).toHaveLength(1);
    const drawing = run([{ type: "start-draw", mode: "polygon" }], measuring);
    expect(drawing).toMatchObject({ drawMode: "polygon", measuring: false, measurePoints: [] });
    expect(run([{ type: "polygon-point", point: start }, { type: "escape" }], drawing)).toEqual(IDLE_TOOLS);
    expect(run([{ type: "start-draw", mode: "rect" }, { type: "toggle-measure" }])).toMatchObject({ drawMode: "none", measuring: true });
  });

  it("clicks add points only in their own mode", () => {
    expect(run([{ type: "polygon-point", point: start }]).polygonPoints).toEqual([]);
    expect(run([{ type: "measure-point", point: start }]).measurePoints).toEqual([]);
  });
});

describe("measuring", () => {
  it("one point gives no figures", () => {
    expect(measureSummary([start])).toMatchObject({ segments: [], totalKm: null, directKm: null });
  });

  it("two points give total and bearing; three also the direct line", () => {
    const two = measureSummary([start, north(1000)]);
    expect(two.totalKm).toBeCloseTo(1, 6);
    expect(two.directKm).toBeNull();
    expect(two.directBearing).toBeCloseTo(0, 6);
    const three = measureSummary([start, north(1000), start]);
    expect(three.totalKm).toBeCloseTo(2, 6);
    expect(three.directKm).toBeCloseTo(0, 9);
    expect(three.segments[1].bearing).toBeCloseTo(180, 6);
  });
});
