import { describe, expect, it } from "vitest";
import { datePrefix, daysSince, logClass, logClassLetter, recentLogLetters } from "./logs";

describe("logClass", () => {
  it.each([
    ["Found it", "found"],
    [" found IT ", "found"],
    ["Found (virtual)", "found"],
    ["Attended", "found"],
    ["Webcam Photo Taken", "found"],
    ["Didn't find it", "dnf"],
    ["DNF", "dnf"],
    ["Needs Maintenance", "maint"],
    ["Temporarily Disable Listing", "maint"],
    ["Archive", "maint"],
    ["Owner Maintenance", "owner"],
    ["Publish Listing", "owner"],
    ["Write note", "note"],
    ["", "note"],
  ])("%j → %s", (type, cls) => {
    expect(logClass(type)).toBe(cls);
  });

  it("letters follow the classes in list order", () => {
    const logs = ["Found it", "Didn't find it", "Needs Maintenance", "Enable Listing", "Write note"].map((logType) => ({ logType, logDate: "", finder: "" }));
    expect(recentLogLetters(logs)).toBe("FDMON");
    expect(recentLogLetters(null)).toBe("");
    expect(logClassLetter("attended")).toBe("F");
  });
});

describe("datePrefix and daysSince", () => {
  const now = Date.UTC(2024, 2, 10, 15, 0, 0); // 10 March 2024, 15:00 UTC

  it.each([
    ["2024-03-05T22:10:00Z", "2024-03-05"],
    ["  2024-03-05 ", "2024-03-05"],
    ["05.03.2024", null],
    ["", null],
    [null, null],
  ])("datePrefix(%j) = %j", (text, prefix) => {
    expect(datePrefix(text)).toBe(prefix);
  });

  it.each([
    ["2024-03-05T23:59:59+02:00", 5], // counts from midnight UTC of its date
    ["2024-03-10", 0],
    ["2025-01-01", 0], // future
    ["2024-02-31", 8], // rolls over into 2 March (leap year)
    ["2024-13-01", null],
    ["2024-01-32", null],
    ["gestern", null],
    [null, null],
  ])("daysSince(%j) = %j", (text, days) => {
    expect(daysSince(text, now)).toBe(days);
  });
});
