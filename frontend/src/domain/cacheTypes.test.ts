import { describe, expect, it } from "vitest";
import { cacheTypeBadge, hasUsableCoords, isPhysicalCacheType } from "./cacheTypes";

describe("cacheTypeBadge", () => {
  it.each([
    ["Traditional Cache", "Tradi", "badge-tradi"],
    ["Traditional Multi", "Tradi", "badge-tradi"],
    ["Multi-cache", "Multi", "badge-multi"],
    ["Unknown Cache", "Mystery", "badge-mystery"],
    ["Mystery", "Mystery", "badge-mystery"],
    ["Earthcache", "Earth", "badge-earth"],
    ["Virtual Cache", "Virtual", "badge-virtual"],
    ["Letterbox Hybrid", "Letterbox", "badge-letterbox"],
    ["Wherigo Cache", "Wherigo", "badge-wherigo"],
    ["Mega-Event Cache", "Event", "badge-event"],
    ["Cache In Trash Out Event", "Event", "badge-event"],
    ["Webcam Cache", "Webcam", "badge-virtual"],
    ["Lab Cache", "Lab", "badge-lab"],
    ["Project APE Cache", "Project APE Cache", "badge-other"],
  ])("%s → %s (%s)", (type, short, colorClass) => {
    const badge = cacheTypeBadge(type);
    expect(badge.short).toBe(short);
    expect(badge.colorClass).toBe(colorClass);
    expect(badge.hex).toMatch(/^#[0-9a-f]{6}$/);
  });
});

describe("isPhysicalCacheType", () => {
  it.each([
    ["Traditional Cache", true],
    ["Multi-cache", true],
    ["Virtual Cache", false],
    ["Earthcache", false],
    ["Giga-Event Cache", false],
    ["Lab Cache", false],
    ["Locationless (Reverse) Cache", false],
  ])("%s → %s", (type, physical) => {
    expect(isPhysicalCacheType(type)).toBe(physical);
  });
});

describe("hasUsableCoords", () => {
  it.each([
    [{ lat: 0, lon: 0, cacheType: "Lab Cache" }, false],
    // A cache made from a bare code stands at 0/0: unlocated whatever its type.
    [{ lat: 0, lon: 0, cacheType: "Traditional Cache" }, false],
    [{ lat: 0.000001, lon: 0, cacheType: "Traditional Cache" }, false],
    [{ lat: 0.00001, lon: 0, cacheType: "Traditional Cache" }, true],
    [{ lat: 0.5, lon: 0, cacheType: "Lab Cache" }, true],
    [{ lat: Number.NaN, lon: 8, cacheType: "Traditional Cache" }, false],
  ])("%j → %s", (cache, usable) => {
    expect(hasUsableCoords(cache)).toBe(usable);
  });
});
