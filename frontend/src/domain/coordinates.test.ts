import { describe, expect, it } from "vitest";
import { formatDdm, formatDecimalCoords, parseCoordinates } from "./coordinates";

describe("formatDdm", () => {
  it.each([
    [47.5, 8.02, "N 47° 30.000  E 008° 01.200"],
    [-33.25, -70.5, "S 33° 15.000  W 070° 30.000"],
    [0, 0, "N 00° 00.000  E 000° 00.000"],
    [47.99999999, 8, "N 48° 00.000  E 008° 00.000"],
  ])("(%f, %f) → %s", (lat, lon, text) => {
    expect(formatDdm(lat, lon)).toBe(text);
  });
});

describe("formatDecimalCoords", () => {
  it("writes five decimals, comma and blank", () => {
    expect(formatDecimalCoords(50.1109, 8.6821)).toBe("50.11090, 8.68210");
  });
});

describe("parseCoordinates", () => {
  it.each([
    ["N 50° 06.654 E 008° 40.926", 50 + 6.654 / 60, 8 + 40.926 / 60],
    ["50.1109, 8.6821", 50.1109, 8.6821],
    ["s47 12,345 w8 1.5", -47.20575, -8.025],
    ["47.5;8.25", 47.5, 8.25],
    ["47.5 8.25", 47.5, 8.25],
    ["  -90, 180 ", -90, 180],
    ["N47°12.5' / E8°1'", 47 + 12.5 / 60, 8 + 1 / 60],
  ])("reads %j", (text, lat, lon) => {
    const p = parseCoordinates(text);
    expect(p).not.toBeNull();
    expect(p!.lat).toBeCloseTo(lat, 8);
    expect(p!.lon).toBeCloseTo(lon, 8);
  });

  it.each(["", "   ", "N 47° 60.000 E 8° 00.000", "47,5 8,25", "91 0", "0 181", "hello", "N 47 E"])(
    "refuses %j",
    (text) => {
      expect(parseCoordinates(text)).toBeNull();
    },
  );
});
