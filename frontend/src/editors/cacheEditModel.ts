// The cache editor's form: its choice lists, its state on opening, the field
// couplings, the checks before saving and the record handed to the back end.
import type { CacheRecord } from "../domain/cacheRecord";
import type { AttributeChoice } from "../attributes/pickerModel";
import { findAttribute } from "../attributes/catalog";
import { isLabType } from "../domain/cacheTypes";
import type { UiTextTable } from "../i18n/uiTexts";
import type { UpdateGeocache } from "../domain/cacheRecord";

export type EditTab = "general" | "waypoints" | "attributes" | "userdata" | "text";

export const cacheTypeOptions = [
  "Traditional Cache", "Multi-cache", "Unknown Cache", "Letterbox Hybrid", "Earthcache", "Virtual Cache", "Webcam Cache",
  "Wherigo Cache", "Adventure Lab", "Event Cache", "Cache In Trash Out Event", "Mega-Event Cache", "Giga-Event Cache",
  "Community Celebration Event", "Geocaching HQ", "Geocaching HQ Celebration", "Geocaching HQ Block Party",
  "GPS Adventures Exhibit", "Project APE Cache", "Locationless (Reverse) Cache",
] as const;
export const containerOptions = ["Micro", "Small", "Regular", "Large", "Other", "Virtual", "Not chosen"] as const;
export const ratingOptions = ["", "1", "1.5", "2", "2.5", "3", "3.5", "4", "4.5", "5"] as const;

/** The options of a select: a current value outside the list comes first, so it is shown and kept. */
export function optionsWith(list: readonly string[], current: string): string[] {
  return list.includes(current) ? [...list] : [current, ...list];
}

export interface CacheForm {
  code: string;
  name: string;
  cacheType: string;
  container: string;
  difficulty: string;
  terrain: string;
  favoritePoints: string;
  elevation: string;
  lat: string;
  lon: string;
  owner: string;
  country: string;
  state: string;
  url: string;
  placedDate: string;
  foundDate: string;
  foundTime: string;
  available: boolean;
  archived: boolean;
  found: boolean;
  userFlag: boolean;
  hasCorrectedCoords: boolean;
  userData1: string;
  userData2: string;
  userData3: string;
  userData4: string;
  personalNote: string;
  attributes: AttributeChoice[];
  hint: string;
  shortDescription: string;
  longDescription: string;
}

const numberText = (n: number | null | undefined) => (n === null || n === undefined ? "" : String(n));
const DATE_PREFIX = /^\d{4}-\d{2}-\d{2}/;
const dateOf = (text: string | null | undefined) => (text && DATE_PREFIX.test(text) ? text.slice(0, 10) : "");

/** The HH:MM or HH:MM:SS after a "T" or a blank of a stored date, else empty. */
export function foundTimeOf(foundDate: string | null | undefined): string {
  const m = /[T ](\d{2}:\d{2}(?::\d{2})?)/.exec(foundDate ?? "");
  return m ? m[1] : "";
}

export function createForm(): CacheForm {
  return {
    code: "", name: "", cacheType: "Traditional Cache", container: "Regular", difficulty: "1.5", terrain: "1.5",
    favoritePoints: "", elevation: "", lat: "", lon: "", owner: "", country: "", state: "", url: "", placedDate: "",
    foundDate: "", foundTime: "", available: true, archived: false, found: false, userFlag: false, hasCorrectedCoords: false,
    userData1: "", userData2: "", userData3: "", userData4: "", personalNote: "", attributes: [], hint: "",
    shortDescription: "", longDescription: "",
  };
}

export function editForm(c: CacheRecord): CacheForm {
  return {
    code: c.gcCode,
    name: c.name,
    cacheType: c.cacheType,
    container: c.container,
    difficulty: numberText(c.difficulty),
    terrain: numberText(c.terrain),
    favoritePoints: numberText(c.favoritePoints),
    elevation: numberText(c.elevation),
    lat: String(c.lat),
    lon: String(c.lon),
    owner: c.owner ?? "",
    country: c.country ?? "",
    state: c.state ?? "",
    url: c.url ?? "",
    placedDate: dateOf(c.placedDate),
    foundDate: dateOf(c.foundDate),
    foundTime: foundTimeOf(c.foundDate),
    available: c.available,
    archived: c.archived,
    found: c.found,
    userFlag: c.userFlag,
    hasCorrectedCoords: c.hasCorrectedCoords,
    userData1: c.userData1 ?? "",
    userData2: c.userData2 ?? "",
    userData3: c.userData3 ?? "",
    userData4: c.userData4 ?? "",
    personalNote: c.personalNote ?? "",
    attributes: c.attributes.map((a) => ({ attributeId: a.attributeId, inc: a.inc })),
    hint: c.encodedHints ?? "",
    shortDescription: c.shortDescription ?? "",
    longDescription: c.longDescription ?? "",
  };
}

/** "LAB" and five digits: one above the largest LAB number among the codes. */
export function nextLabCode(codes: readonly string[]): string {
  let max = 0;
  for (const code of codes) {
    const m = /^LAB(\d+)$/i.exec(code.trim());
    if (m) max = Math.max(max, Number(m[1]));
  }
  return `LAB${String(max + 1).padStart(5, "0")}`;
}

/** A found date with its UTC time; an Adventure Lab without a time is logged at 23:50. */
export function composeFoundDate(date: string, time: string, cacheType: string): string | null {
  const d = date.trim();
  if (!d) return null;
  const tm = time.trim();
  if (/^\d{2}:\d{2}(:\d{2})?$/.test(tm)) return `${d}T${tm.length === 5 ? `${tm}:00` : tm}Z`;
  return isLabType(cacheType) ? `${d}T23:50:00Z` : d;
}

/** A decimal with point or comma; null when blank or not a number. */
export function decimalOf(text: string): number | null {
  const s = text.trim().replace(/,/g, ".");
  if (!s) return null;
  const n = Number(s);
  return Number.isFinite(n) ? n : null;
}

/**
 * The coordinates to store, or null when they are not valid. Both fields blank
 * read as 0, 0 only for a new Adventure Lab, which has no position of its own;
 * every other cache needs real coordinates.
 */
export function coordsOf(form: Pick<CacheForm, "lat" | "lon" | "cacheType">, createMode: boolean): { lat: number; lon: number } | null {
  if (!form.lat.trim() && !form.lon.trim()) return createMode && isLabType(form.cacheType) ? { lat: 0, lon: 0 } : null;
  const lat = decimalOf(form.lat);
  const lon = decimalOf(form.lon);
  if (lat === null || lon === null || Math.abs(lat) > 90 || Math.abs(lon) > 180) return null;
  return { lat, lon };
}

const CODE_PATTERN = /^[A-Z0-9_-]{1,20}$/;

/** The first failing check's text, or null when the form may be saved. */
export function validateForm(form: CacheForm, createMode: boolean, existingGcCodes: readonly string[], t: UiTextTable): string | null {
  if (createMode) {
    const code = form.code.trim().toUpperCase();
    if (!CODE_PATTERN.test(code)) return t.createCacheErrCodeRequired;
    if (existingGcCodes.some((c) => c.toUpperCase() === code)) return t.createCacheErrCodeDuplicate(code);
  }
  if (!form.name.trim()) return t.editErrNameRequired;
  if (!coordsOf(form, createMode)) return t.editErrCoordsRange;
  return null;
}

/** Choosing a type in create mode: an Adventure Lab gets a free LAB code, no size or ratings, and 23:50 as its found time. */
export function withCacheType(form: CacheForm, cacheType: string, createMode: boolean, existingGcCodes: readonly string[]): CacheForm {
  if (!createMode || !isLabType(cacheType)) return { ...form, cacheType };
  return {
    ...form,
    cacheType,
    code: form.code.trim() ? form.code : nextLabCode(existingGcCodes),
    container: "",
    difficulty: "",
    terrain: "",
    foundTime: form.foundTime || "23:50:00",
  };
}

/** Choosing a found date ticks "found"; clearing it leaves the tick alone. */
export function withFoundDate(form: CacheForm, foundDate: string): CacheForm {
  return { ...form, foundDate, found: foundDate ? true : form.found };
}

/** Typed or pasted coordinates of an existing cache are corrected coordinates. */
export function withCoords(form: CacheForm, patch: Partial<Pick<CacheForm, "lat" | "lon">>, createMode: boolean): CacheForm {
  return { ...form, ...patch, hasCorrectedCoords: createMode ? form.hasCorrectedCoords : true };
}

const textOrNull = (text: string) => text.trim() || null;

function elevationOf(text: string): number | null {
  const n = decimalOf(text);
  return n !== null && n >= -500 && n <= 9000 ? Math.round(n * 10) / 10 : null;
}

/**
 * The name written for each attribute. Saving rewrites every attribute row, so
 * a name the cache already has is kept as it was imported (files spell names
 * their own way, and ids the catalogue lacks have no other name); an attribute
 * added in the editor takes the catalogue's GPX name, else a stand-in.
 */
export function attributeNameFor(id: number, storedNames: ReadonlyMap<number, string>): string {
  return storedNames.get(id)?.trim() || findAttribute(id)?.gpxName || `Attribute #${id}`;
}

export interface PayloadContext {
  createMode: boolean;
  /** The edited cache's code; unused in create mode. */
  gcCode: string;
  storedAttributeNames: ReadonlyMap<number, string>;
}

/** The record saved for a form that passed `validateForm`. */
export function buildUpdateGeocache(form: CacheForm, ctx: PayloadContext): UpdateGeocache {
  const cacheType = form.cacheType.trim() || "Traditional Cache";
  const container = form.container.trim() || (isLabType(cacheType) ? "" : "Not chosen");
  const coords = coordsOf(form, ctx.createMode) ?? { lat: Number.NaN, lon: Number.NaN };
  const fp = form.favoritePoints.trim();
  return {
    gcCode: ctx.createMode ? form.code.trim().toUpperCase() : ctx.gcCode,
    name: form.name.trim(),
    cacheType,
    container,
    difficulty: form.difficulty === "" ? null : Number(form.difficulty),
    terrain: form.terrain === "" ? null : Number(form.terrain),
    favoritePoints: /^\d+$/.test(fp) ? Number(fp) : null,
    lat: coords.lat,
    lon: coords.lon,
    elevation: elevationOf(form.elevation),
    hasCorrectedCoords: form.hasCorrectedCoords,
    owner: textOrNull(form.owner),
    placedDate: textOrNull(form.placedDate),
    country: textOrNull(form.country),
    state: textOrNull(form.state),
    available: form.available,
    archived: form.archived,
    found: form.found,
    userFlag: form.userFlag,
    foundDate: composeFoundDate(form.foundDate, form.foundTime, cacheType),
    shortDescription: textOrNull(form.shortDescription),
    longDescription: textOrNull(form.longDescription),
    encodedHints: textOrNull(form.hint),
    url: textOrNull(form.url),
    userData1: textOrNull(form.userData1),
    userData2: textOrNull(form.userData2),
    userData3: textOrNull(form.userData3),
    userData4: textOrNull(form.userData4),
    personalNote: textOrNull(form.personalNote),
    attributes: form.attributes.map((a) => ({ attributeId: a.attributeId, inc: a.inc, name: attributeNameFor(a.attributeId, ctx.storedAttributeNames) })),
  };
}

/** How many of the four user data fields hold text. */
export function filledUserDataCount(form: CacheForm): number {
  return [form.userData1, form.userData2, form.userData3, form.userData4].filter((v) => v.trim() !== "").length;
}
