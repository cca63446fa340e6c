import { describe, expect, it } from "vitest";
import { backupFileName, displayDatabasePath, escapeHtml, formatByteSize, newDatabasePathPreview } from "./databaseFormat";
import { databaseCounts } from "./databaseCounts";
import { cache } from "../test/fixtures";

describe("formatByteSize", () => {
  it.each([
    [0, "–"],
    [-5, "–"],
    [1023, "1023 B"],
    [1536, "1.5 KB"],
    [5 * 1048576, "5.00 MB"],
  ])("%d bytes read %s", (bytes, text) => {
    expect(formatByteSize(bytes)).toBe(text);
  });
});

describe("displayDatabasePath", () => {
  it.each([
    ["an external file in full", "/mnt/usb/Harz.db", false, "/home/a/dbs", "/mnt/usb/Harz.db"],
    ["a managed file relative to the folder", "/home/a/dbs/Harz.db", true, "/home/a/dbs/", "Harz.db"],
    ["a managed file in a subfolder with forward slashes", "C:\\Data\\dbs\\2024\\Harz.db", true, "C:\\Data\\dbs", "2024/Harz.db"],
    ["a file under a folder of other letter case by its file name", "/home/a/DBS/2024/Harz.db", true, "/home/a/dbs", "Harz.db"],
    ["a managed file elsewhere by its file name", "/other/Harz.db", true, "/home/a/dbs", "Harz.db"],
    ["a managed name without folder unchanged", "Harz.db", true, "/home/a/dbs", "Harz.db"],
  ])("shows %s", (_name, path, managed, dir, shown) => {
    expect(displayDatabasePath(path, managed, dir)).toBe(shown);
  });
});

describe("file names", () => {
  it("names a backup of Harz on 2024-05-01 (UTC) Harz_backup_2024-05-01.db", () => {
    expect(backupFileName("Harz", new Date("2024-05-01T23:30:00Z"))).toBe("Harz_backup_2024-05-01.db");
    expect(backupFileName("Harz", new Date("2024-05-01T23:30:00-02:00"))).toBe("Harz_backup_2024-05-02.db");
  });

  it("previews a new database with the word name until something is typed", () => {
    expect(newDatabasePathPreview("/home/a/dbs", "  ")).toBe("/home/a/dbs/name.db");
    expect(newDatabasePathPreview("/home/a/dbs/", " Harz ")).toBe("/home/a/dbs/Harz.db");
    expect(newDatabasePathPreview("C:\\dbs", "Harz")).toBe("C:\\dbs\\Harz.db");
  });

  it("escapes markup but keeps the apostrophe", () => {
    expect(escapeHtml(`<a href="x">Tom & Jerry's</a>`)).toBe("&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry's&lt;/a&gt;");
  });
});

describe("databaseCounts", () => {
  it("counts found and open and orders types by number, ties by first appearance", () => {
    const list = [
      cache("GC1", { cacheType: "Multi-cache", found: true }),
      cache("GC2", { cacheType: "Traditional Cache" }),
      cache("GC3", { cacheType: "Mystery Cache" }),
      cache("GC4", { cacheType: "Traditional Cache", found: true }),
      cache("GC5", { cacheType: "Mystery Cache" }),
      cache("GC6", { cacheType: "Earthcache" }),
    ];
    expect(databaseCounts(list, 6)).toEqual({
      found: 2,
      open: 4,
      types: [
        { type: "Traditional Cache", count: 2 },
        { type: "Mystery Cache", count: 2 },
        { type: "Multi-cache", count: 1 },
        { type: "Earthcache", count: 1 },
      ],
    });
    expect(databaseCounts(list, 1).open).toBe(0);
  });
});
