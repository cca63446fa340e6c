import { describe, expect, it } from "vitest";
import { uiTexts } from "../i18n/uiTexts";
import type { CacheRecord } from "../domain/cacheRecord";
import { testCache } from "../domain/testCache";
import { buildCsv, csvCellText, csvDate } from "./csv";

const de = uiTexts.de;
const en = uiTexts.en;

describe("csvCellText", () => {
  it.each<[string, Partial<CacheRecord>, string, string]>([
    ["status", { found: true, archived: true }, "de", "Archiviert"],
    ["status", { found: true }, "de", "Gefunden"],
    ["status", {}, "en", "Active"],
    ["status", { available: false }, "de", "Deaktiviert"],
    ["cacheType", { cacheType: "Multi-cache" }, "de", "Multicache"],
    ["cacheType", { cacheType: "Traditional Cache" }, "de", "Traditional Cache"],
    ["difficulty", { difficulty: 2.5 }, "de", "2,5"],
    ["difficulty", { difficulty: 2 }, "en", "2.0"],
    ["terrain", { terrain: null }, "de", ""],
    ["favoritePoints", { favoritePoints: null }, "de", ""],
    ["favoritePoints", { favoritePoints: 0 }, "de", "0"],
    ["waypointCount", { waypointCount: 3 }, "de", "3"],
    ["correctedCoords", { hasCorrectedCoords: true }, "de", "Ja"],
    ["userFlag", { userFlag: true }, "en", "Yes"],
    ["userFlag", { userFlag: false }, "en", ""],
    ["distance", {}, "de", ""],
    ["coords", { lat: 47.5, lon: 8.02 }, "de", "N 47° 30.000  E 008° 01.200"],
    ["coords", { lat: 0, lon: 0, cacheType: "Lab Cache" }, "de", ""],
    ["lat", { lat: 47.5 }, "de", "47.500000"],
    ["elevation", { elevation: 1234 }, "de", "1.234 m"],
    ["elevation", { elevation: null }, "de", ""],
    ["owner", { owner: null }, "de", ""],
    ["placedDate", { placedDate: "2024-03-05T00:00:00Z" }, "de", "05.03.2024"],
    ["placedDate", { placedDate: "2024-03-05T00:00:00Z" }, "en", "2024-03-05T00:00:00Z"],
    ["importedAt", { importedAt: "2024-03-05 10:11:12" }, "de", "05.03.2024"],
    ["importedAt", { importedAt: "2024-03-05 10:11:12" }, "en", "2024-03-05"],
    ["importedAt", { importedAt: "gestern" }, "de", ""],
    ["recentLogs", { recentLogs: [{ logType: "Found it", logDate: "", finder: "" }, { logType: "Didn't find it", logDate: "", finder: "" }] }, "de", "FD"],
  ])("%s of %j in %s", (col, patch, lang, text) => {
    expect(csvCellText(testCache(patch), col, lang, lang === "de" ? de : en, null)).toBe(text);
  });

  it("writes distance and bearing from the reference point", () => {
    const c = testCache({ lat: 51, lon: 8 });
    expect(csvCellText(c, "distance", "de", de, { lat: 50, lon: 8 })).toBe("111 km");
    expect(csvCellText(c, "bearing", "en", en, { lat: 50, lon: 8 })).toBe("N 0°");
  });
});

describe("csvDate", () => {
  it.each([
    [null, "de", ""],
    ["   ", "de", ""],
    [" 2024-01-02 ", "de", "02.01.2024"],
    [" 2024-01-02 ", "en", "2024-01-02"],
    ["02.01.2024", "de", "02.01.2024"],
  ])("csvDate(%j, %s) = %j", (text, lang, out) => {
    expect(csvDate(text, lang)).toBe(out);
  });
});

describe("buildCsv", () => {
  it("quotes every cell, writes a double quote inside twice and ends rows with CR LF", () => {
    const rows = [testCache({ gcCode: "GC1", name: 'Der "Stein"\nzwei' }), testCache({ gcCode: "GC2", name: "b" })];
    expect(buildCsv(rows, ["gcCode", "name"], "de", de, null)).toBe('\uFEFF"GC1","Der ""Stein""\nzwei"\r\n"GC2","b"\r\n');
  });

  it("gives a reader of RFC 4180 every value back as it stands, a defused formula behind its apostrophe", () => {
    const values = ['Der "Stein", am Weg', '""', 'a"', '=HYPERLINK("http://x")', "'schon", 'zwei\r\n"Zeilen"'];
    const rows = values.map((personalNote, i) => testCache({ gcCode: `GC${i}`, personalNote }));
    const read = readRfc4180(buildCsv(rows, ["personalNote"], "de", de, null).slice(1));
    expect(read).toEqual(values.map((v) => [v.startsWith("=") ? `'${v}` : v]));
  });

  it("uses the 14 default columns for an empty column list and only the BOM and CR LF for no rows", () => {
    const line = buildCsv([testCache({ gcCode: "GC7" })], [], "de", de, null);
    expect(line.slice(1).split('","')).toHaveLength(14); // "1,5" holds a comma of its own
    expect(line).toContain('"Aktiv","","GC7"');
    expect(buildCsv([], ["gcCode"], "de", de, null)).toBe("\uFEFF\r\n");
  });
});

/** An RFC 4180 reader: quoted fields with doubled quotes inside, rows ended by CR LF. */
function readRfc4180(text: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let i = 0;
  while (i < text.length) {
    let field = "";
    if (text[i] === '"') {
      for (i += 1; i < text.length; i += 1) {
        if (text[i] !== '"') field += text[i];
        else if (text[i + 1] === '"') (field += '"'), (i += 1);
        else break;
      }
      i += 1;
    } else {
      while (i < text.length && text[i] !== "," && text[i] !== "\r") field += text[i++];
    }
    row.push(field);
    if (text[i] === ",") i += 1;
    else if (text.startsWith("\r\n", i)) (rows.push(row), (row = []), (i += 2));
  }
  return rows;
}
