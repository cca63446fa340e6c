import { describe, expect, it } from "vitest";
import { freeProjectionPrefix, projectionWaypointRequest, typedNumber } from "./projectionWaypoint";

describe("the code of a saved projection", () => {
  it("starts at the clock's two digits and takes the next free one, wrapping", () => {
    expect(freeProjectionPrefix("GC12AB", 37, [])).toBe("P37");
    expect(freeProjectionPrefix("GC12AB", 37, ["P3712AB", "p3812ab"])).toBe("P39");
    expect(freeProjectionPrefix("gc12ab", 99, ["P9912AB"])).toBe("P00");
  });

  it("is none when all hundred are taken", () => {
    const all = Array.from({ length: 100 }, (_, i) => `P${String(i).padStart(2, "0")}12AB`);
    expect(freeProjectionPrefix("GC12AB", 5, all)).toBeNull();
  });

  it("builds the request from the texts as typed", () => {
    expect(
      projectionWaypointRequest({
        gcCode: "GC12AB",
        prefix: "P07",
        nameDefault: "Projektion",
        startText: "  N 50° 06.654 E 008° 40.926 ",
        distanceText: "1,5",
        unit: "km",
        bearingText: "45",
        lat: 50.12,
        lon: 8.7,
      }),
    ).toEqual({
      originalCode: null,
      code: "P0712AB",
      parentGcCode: "GC12AB",
      prefix: "P07",
      name: "Projektion (1,5 km / 45°)",
      waypointType: "Reference Point",
      lat: 50.12,
      lon: 8.7,
      comment: "N 50° 06.654 E 008° 40.926 → 1,5 km @ 45°",
      url: null,
    });
  });

  it.each([
    ["150", 150],
    ["1,5", 1.5],
    [" -2 ", -2],
    ["", null],
    ["1e400", null],
    ["${7*7}", null],
    ["12abc", null],
  ])("reads %j as %s", (text, n) => expect(typedNumber(text)).toBe(n));
});
