import { describe, expect, it } from "vitest";
import { uiTexts } from "../i18n/uiTexts";
import { testCache } from "../domain/testCache";
import {
  buildUpdateGeocache, composeFoundDate, createForm, editForm, foundTimeOf, nextLabCode, optionsWith, validateForm,
  withCacheType, withCoords, withFoundDate, type CacheForm,
} from "./cacheEditModel";

const t = uiTexts.de;
const NO_NAMES = new Map<number, string>();
const created = (patch: Partial<CacheForm>) => ({ ...createForm(), code: "GC1", name: "Neu", lat: "50", lon: "8", ...patch });
const payload = (patch: Partial<CacheForm>, createMode = true, names = NO_NAMES) =>
  buildUpdateGeocache(created(patch), { createMode, gcCode: "GCEDIT", storedAttributeNames: names });

describe("payload", () => {
  it.each<[string, Partial<CacheForm>, Record<string, unknown>]>([
    ["a typed code is trimmed and upper-cased", { code: "gc12345 " }, { gcCode: "GC12345" }],
    ["elevation 8999.96 rounds to 9000", { elevation: "8999.96" }, { elevation: 9000 }],
    ["elevation 9000.04 is out of range", { elevation: "9000.04" }, { elevation: null }],
    ["elevation that is no number", { elevation: "hoch" }, { elevation: null }],
    ["elevation with a decimal comma", { elevation: "312,46" }, { elevation: 312.5 }],
    ["favourite points 12", { favoritePoints: "12" }, { favoritePoints: 12 }],
    ["favourite points 12.5", { favoritePoints: "12.5" }, { favoritePoints: null }],
    ["favourite points -3", { favoritePoints: "-3" }, { favoritePoints: null }],
    ["found date with HH:MM", { foundDate: "2024-05-01", foundTime: "14:30" }, { foundDate: "2024-05-01T14:30:00Z" }],
    ["found date without a time", { foundDate: "2024-05-01" }, { foundDate: "2024-05-01" }],
    ["found date of a Lab without a time", { foundDate: "2024-05-01", cacheType: "Adventure Lab" }, { foundDate: "2024-05-01T23:50:00Z" }],
    ["a time without a date", { foundTime: "14:30" }, { foundDate: null }],
    ["blank type and container", { cacheType: " ", container: "" }, { cacheType: "Traditional Cache", container: "Not chosen" }],
    ["a Lab keeps its empty container", { cacheType: "Adventure Lab", container: "" }, { container: "" }],
    ["an empty rating is null", { difficulty: "", terrain: "4.5" }, { difficulty: null, terrain: 4.5 }],
    ["a type outside the list is sent unchanged", { cacheType: "Mystery Cache" }, { cacheType: "Mystery Cache" }],
    ["coordinates with a decimal comma", { lat: "50,5", lon: "-8,25" }, { lat: 50.5, lon: -8.25 }],
    ["a new Lab with blank coordinates sits at 0, 0", { cacheType: "Adventure Lab", lat: "", lon: "" }, { lat: 0, lon: 0 }],
    ["blank texts are null, others trimmed", { owner: "  ", userData2: " x ", hint: "" }, { owner: null, userData2: "x", encodedHints: null }],
  ])("%s", (_, patch, expected) => {
    expect(payload(patch)).toMatchObject(expected);
  });

  it("an edit sends the cache's own code, whatever the code field holds", () => {
    expect(payload({ code: "OTHER" }, false).gcCode).toBe("GCEDIT");
  });

  it.each<[string, number, Map<number, string>, string]>([
    ["a known id keeps its imported spelling", 56, new Map([[56, "Medium hike (1km-10km)"]]), "Medium hike (1km-10km)"],
    ["an unknown id keeps its stored name", 9001, new Map([[9001, "Imported oddity"]]), "Imported oddity"],
    ["a newly chosen known id takes the catalogue's GPX name", 1, new Map([[9001, "Imported oddity"]]), "Dogs"],
    ["a blank stored name counts as none", 1, new Map([[1, "  "]]), "Dogs"],
    ["an unknown id without a stored name", 9001, NO_NAMES, "Attribute #9001"],
  ])("attribute names: %s", (_, id, names, name) => {
    expect(payload({ attributes: [{ attributeId: id, inc: false }] }, false, names).attributes).toEqual([{ attributeId: id, inc: false, name }]);
  });
});

describe("validation order", () => {
  it.each<[string, Partial<CacheForm>, boolean, string | null]>([
    ["a valid new cache", {}, true, null],
    ["a code of 21 characters", { code: "A".repeat(21) }, true, t.createCacheErrCodeRequired],
    ["a code with a blank inside", { code: "GC 1" }, true, t.createCacheErrCodeRequired],
    ["a code with a point", { code: "GC.1" }, true, t.createCacheErrCodeRequired],
    ["an empty code before an empty name", { code: "", name: "" }, true, t.createCacheErrCodeRequired],
    ["Gc12345 against GC12345", { code: "Gc12345" }, true, t.createCacheErrCodeDuplicate("GC12345")],
    ["the name before the coordinates", { name: " ", lat: "" }, true, t.editErrNameRequired],
    ["blank coordinates of a new Traditional Cache", { lat: "", lon: "" }, true, t.editErrCoordsRange],
    ["blank coordinates of a new Adventure Lab", { lat: "", lon: "", cacheType: "Adventure Lab" }, true, null],
    ["blank coordinates when editing", { lat: "", lon: "" }, false, t.editErrCoordsRange],
    ["blank coordinates of an edited Lab", { lat: "", lon: "", cacheType: "Adventure Lab" }, false, t.editErrCoordsRange],
    ["one blank field", { lon: "", cacheType: "Adventure Lab" }, true, t.editErrCoordsRange],
    ["latitude 90.5", { lat: "90.5" }, false, t.editErrCoordsRange],
    ["longitude -180 is fine", { lon: "-180" }, false, null],
    ["the code is not checked when editing", { code: "" }, false, null],
  ])("%s", (_, patch, createMode, expected) => {
    expect(validateForm(created(patch), createMode, ["GC12345"], t)).toBe(expected);
  });
});

describe("couplings", () => {
  it.each<[string, boolean, boolean]>([
    ["2024-05-01", false, true],
    ["", false, false],
    ["", true, true],
  ])("found date %j with found %s ticks found: %s", (date, foundBefore, foundAfter) => {
    expect(withFoundDate({ ...createForm(), found: foundBefore }, date).found).toBe(foundAfter);
  });

  it.each([
    [false, true],
    [true, false],
  ])("typed coordinates in create mode %s tick corrected: %s", (createMode, ticked) => {
    expect(withCoords(createForm(), { lat: "51" }, createMode).hasCorrectedCoords).toBe(ticked);
  });

  it("the Lab type fills a free code, clears size and ratings and sets 23:50; another type restores nothing", () => {
    const lab = withCacheType(createForm(), "Adventure Lab", true, ["LAB00007", " lab12 ", "GC1"]);
    expect(lab).toMatchObject({ code: "LAB00013", container: "", difficulty: "", terrain: "", foundTime: "23:50:00" });
    expect(withCacheType(lab, "Traditional Cache", true, [])).toMatchObject({ code: "LAB00013", container: "", foundTime: "23:50:00" });
  });

  it.each<[string, Partial<CacheForm>, boolean, Partial<CacheForm>]>([
    ["a typed code stays", { code: "MYLAB" }, true, { code: "MYLAB" }],
    ["a found time stays", { foundTime: "10:00" }, true, { foundTime: "10:00" }],
    ["edit mode changes only the type", {}, false, { code: "", container: "Regular", difficulty: "1.5" }],
  ])("Lab type: %s", (_, patch, createMode, expected) => {
    expect(withCacheType({ ...createForm(), ...patch }, "Adventure Lab", createMode, [])).toMatchObject({ cacheType: "Adventure Lab", ...expected });
  });
});

describe("helpers", () => {
  it.each<[string[], string]>([
    [[], "LAB00001"],
    [["LAB00007", "lab12"], "LAB00013"],
    [["LABX1", "GCLAB1", "LAB"], "LAB00001"],
  ])("nextLabCode(%j) = %s", (codes, next) => expect(nextLabCode(codes)).toBe(next));

  it.each<[string | null, string]>([
    ["2024-05-01T14:30:00Z", "14:30:00"],
    ["2024-05-01 09:05", "09:05"],
    ["2024-05-01", ""],
    [null, ""],
  ])("foundTimeOf(%j) = %j", (date, time) => expect(foundTimeOf(date)).toBe(time));

  it.each<[string, string, string, string | null]>([
    [" 2024-05-01 ", "14:30:15", "Traditional Cache", "2024-05-01T14:30:15Z"],
    ["2024-05-01", "14:3", "Traditional Cache", "2024-05-01"],
    ["2024-05-01", "", "Adventure Lab", "2024-05-01T23:50:00Z"],
    ["", "14:30", "Adventure Lab", null],
  ])("composeFoundDate(%j, %j, %j)", (date, time, type, expected) => expect(composeFoundDate(date, time, type)).toBe(expected));

  it("a value outside a choice list comes first", () => {
    expect(optionsWith(["a", "b"], "x")).toEqual(["x", "a", "b"]);
    expect(optionsWith(["a", "b"], "b")).toEqual(["a", "b"]);
  });

  it("editing starts from the record: dates cut to the day, null numbers empty, raw descriptions", () => {
    const form = editForm(
      testCache({ placedDate: "2019-03-04T00:00:00", foundDate: "2024-05-01T14:30:00Z", difficulty: null, elevation: 312.5, shortDescription: "<b>k</b>", cacheType: "Mystery Cache" }),
    );
    expect(form).toMatchObject({ placedDate: "2019-03-04", foundDate: "2024-05-01", foundTime: "14:30:00", difficulty: "", elevation: "312.5", shortDescription: "<b>k</b>" });
    expect(optionsWith(["Traditional Cache"], form.cacheType)[0]).toBe("Mystery Cache");
  });
});
