import { describe, expect, it } from "vitest";
import { haversineKm } from "./geo";
import { parseCoordinates } from "./coordinates";
import { formatDms, formatUtm, latLonToUtm, parseAnyCoordinates, parseDms, projectWaypoint, reverseBearing, utmToLatLon } from "./coordinateFormats";

const near = (p: { lat: number; lon: number } | null, lat: number, lon: number, digits = 5) => {
  expect(p).not.toBeNull();
  expect(p!.lat).toBeCloseTo(lat, digits);
  expect(p!.lon).toBeCloseTo(lon, digits);
};

describe("degrees and decimal minutes", () => {
  it.each([
    ["N 50° 06.654 E 008° 40.926", 50.1109, 8.6821],
    ["N50 06.654 E8 40.926", 50.1109, 8.6821],
    ["n 50º 06,654′ e 008º 40,926′", 50.1109, 8.6821],
    ["N 50° 06.654, E 008° 40.926", 50.1109, 8.6821],
    ["N 50° 06.654; E 008° 40.926", 50.1109, 8.6821],
    ["N 50° 06.654 / E 008° 40.926", 50.1109, 8.6821],
    ["S 33° 55.494 W 118° 24.000", -33.9249, -118.4],
  ])("reads %j", (text, lat, lon) => near(parseCoordinates(text), lat, lon, 4));

  it.each(["N 50° 60.000 E 008° 40.926", "N 50° 06.654 E 1800° 40.926", "X 50° 06.654 E 008° 40.926", "N 50° 06.654"])("refuses %j", (text) => {
    expect(parseCoordinates(text)).toBeNull();
  });
});

describe("decimal degrees", () => {
  it.each([
    ["50.1109, 8.6821", 50.1109, 8.6821],
    ["50.1109;8.6821", 50.1109, 8.6821],
    ["50.1109 8.6821", 50.1109, 8.6821],
    ["90, 180", 90, 180],
    ["-90, -180", -90, -180],
  ])("reads %j", (text, lat, lon) => near(parseCoordinates(text), lat, lon));

  it.each(["90.0001, 8", "50, 180.5", "50.1109"])("refuses %j", (text) => expect(parseCoordinates(text)).toBeNull());
});

describe("degrees, minutes and seconds", () => {
  it("reads both sign sets as one point, with point or comma seconds, the second sign optional", () => {
    const a = parseDms(`N 50° 06' 39.2" E 008° 40' 55.6"`);
    near(a, 50 + 6 / 60 + 39.2 / 3600, 8 + 40 / 60 + 55.6 / 3600, 9);
    expect(parseDms("N 50º 06′ 39,2″ E 008º 40′ 55,6″")).toEqual(a);
    expect(parseDms("n50°06'39.2 , e8°40'55.6")).toEqual(a);
    near(parseDms(`S 33° 55' 29" W 070° 40' 00"`), -(33 + 55 / 60 + 29 / 3600), -(70 + 40 / 60), 9);
  });

  it.each([`N 50° 61' 00" E 008° 40' 55"`, `N 50° 06' 60" E 008° 40' 55"`, `N 91° 00' 00" E 008° 40' 55"`, `N 50° 06.5' E 008° 40' 55"`])(
    "refuses %j",
    (text) => expect(parseDms(text)).toBeNull(),
  );

  it("carries 59.95 seconds into the minute", () => {
    expect(formatDms(50 + 6 / 60 + 59.96 / 3600, 8.5)).toBe(`N 50° 07' 00.0"  E 008° 30' 00.0"`);
    expect(formatDms(-(10 + 59 / 60 + 59.97 / 3600), -0.5)).toBe(`S 11° 00' 00.0"  W 000° 30' 00.0"`);
  });
});

describe("UTM", () => {
  it.each([
    ["32U 477220 5551010", 32, false],
    ["32U E 477220 N 5551010", 32, false],
    ["32u 477220,5551010", 32, false],
    ["32U 477220;5551010", 32, false],
    ["32U 477220 / 5551010", 32, false],
    ["32U 477220.5 5551010,25", 32, false],
    ["33H 261882 6243182", 33, true],
  ])("reads %j", (text, _zone, south) => {
    const p = utmToLatLon(text);
    expect(p).not.toBeNull();
    expect(p!.lat < 0).toBe(south);
  });

  it.each(["32I 477220 5551010", "32O 477220 5551010", "32Y 477220 5551010", "0U 477220 5551010", "61U 477220 5551010", "32U 4772 5551010"])(
    "refuses %j",
    (text) => expect(utmToLatLon(text)).toBeNull(),
  );

  it.each([
    [60, 5, "32V"],
    [56, 3, "32V"],
    [63.999, 11.999, "32V"],
    [64, 5, "31W"],
    [55.999, 5, "31U"],
    [78, 15, "33X"],
    [72, 8.999, "31X"],
    [72, 9, "33X"],
    [83.999, 41.999, "37X"],
    [71.999, 15, "33W"],
  ])("zone and band at %f, %f: %s", (lat, lon, zb) => {
    const u = latLonToUtm(lat, lon)!;
    expect(`${u.zone}${u.band}`).toBe(zb);
  });

  it("has no UTM beyond 84° N and 80° S", () => {
    expect(formatUtm(85, 10)).toBe("–");
    expect(formatUtm(-81, 10)).toBe("–");
  });

  // Reference values from PROJ 9.1.1: `cs2cs +proj=longlat +datum=WGS84 +to +proj=utm +zone=Z [+south] +datum=WGS84`.
  it.each([
    [50.1109, 8.6821, "32U 477270 5551010"],
    [52.52, 13.405, "33U 391779 5820072"],
    [-33.9249, 18.4241, "34H 261882 6243182"],
    [-33.8688, 151.2093, "56H 334369 6250948"],
  ])("%f, %f is %s as PROJ computes it", (lat, lon, text) => {
    expect(formatUtm(lat, lon)).toBe(text);
  });

  it("goes there and back within a metre over both hemispheres", () => {
    for (let lat = -79.5; lat <= 83.5; lat += 7.3) {
      for (let lon = -177; lon <= 177; lon += 13.7) {
        const back = utmToLatLon(formatUtm(lat, lon));
        expect(back, `${lat}, ${lon}`).not.toBeNull();
        expect(haversineKm(lat, lon, back!.lat, back!.lon) * 1000, `${lat}, ${lon}`).toBeLessThan(1);
      }
    }
  });
});

describe("any notation", () => {
  it.each([
    ["N 50° 06.654 E 008° 40.926", 50.1109, 8.6821, 4],
    ["50.1109, 8.6821", 50.1109, 8.6821, 4],
    [`N 50° 06' 39.24" E 008° 40' 55.56"`, 50.1109, 8.6821, 4],
    ["32U 477270 5551010", 50.1109, 8.6821, 4],
  ])("reads %j", (text, lat, lon, digits) => near(parseAnyCoordinates(text), lat, lon, digits));

  it.each(["", "   ", "hello", "${7*7}", 'constructor.constructor("alert(1)")()'])("reads nothing from %j", (text) => {
    expect(parseAnyCoordinates(text)).toBeNull();
  });
});

describe("projection and bearings", () => {
  it("0 m stays at the start; 450° goes as 90°", () => {
    near(projectWaypoint(50, 8, 0, 123), 50, 8, 12);
    expect(projectWaypoint(50, 8, 1000, 450)).toEqual(projectWaypoint(50, 8, 1000, 90));
  });

  it("1 km north is 1 km away and the longitude wraps at the antimeridian", () => {
    const p = projectWaypoint(50, 8, 1000, 0);
    expect(haversineKm(50, 8, p.lat, p.lon)).toBeCloseTo(1, 3);
    expect(projectWaypoint(0, 179.999, 1000, 90).lon).toBeLessThan(-179);
  });

  it.each([
    [0, 180],
    [90, 270],
    [270, 90],
    [-90, 90],
    [450, 270],
  ])("reverse of %d is %d", (b, r) => expect(reverseBearing(b)).toBe(r));
});
