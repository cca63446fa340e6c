// Dates of finds: reading the texts the collections hold, day numbers, ISO
// weeks, and the milestone numbers of a find count.

export interface FindDate {
  year: number;
  month: number; // 1-12
  day: number;
  iso: string; // YYYY-MM-DD from the digits as written
}

/** The calendar's month lengths: February always has 29 days (366 calendar days). */
export const DAYS_PER_MONTH = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

const MS_PER_DAY = 86_400_000;

/** The number `count` decimal digits at `from` spell, or -1. Read by character codes: dates are read for every find, twice. */
function digitsAt(t: string, from: number, count: number): number {
  let n = 0;
  for (let i = from; i < from + count; i += 1) {
    const c = t.charCodeAt(i) - 48;
    if (c < 0 || c > 9) return -1;
    n = n * 10 + c;
  }
  return n;
}

/** "YYYY-MM-DD…" or "DD.MM.YYYY…", year 2000-2100; 29 February counts in any year. */
export function parseFindDate(text: string | null | undefined): FindDate | null {
  const t = (text ?? "").trim();
  if (t.length < 10) return null;
  let y: number, mo: number, d: number, iso: string;
  if (t[4] === "-" && t[7] === "-") {
    y = digitsAt(t, 0, 4);
    mo = digitsAt(t, 5, 2);
    d = digitsAt(t, 8, 2);
    iso = t.slice(0, 10);
  } else if (t[2] === "." && t[5] === ".") {
    d = digitsAt(t, 0, 2);
    mo = digitsAt(t, 3, 2);
    y = digitsAt(t, 6, 4);
    iso = `${t.slice(6, 10)}-${t.slice(3, 5)}-${t.slice(0, 2)}`;
  } else {
    return null;
  }
  if (y < 2000 || y > 2100 || mo < 1 || mo > 12 || d < 1 || d > DAYS_PER_MONTH[mo - 1]) return null;
  return { year: y, month: mo, day: d, iso };
}

/**
 * Days since 1970-01-01 of the calendar date in UTC. A 29 February of a
 * common year is the day after 28 February, so it shares 1 March's number.
 */
export function dayNumber(date: { year: number; month: number; day: number }): number {
  // Counted in years that start on 1 March, so that a leap day ends its year;
  // the same number Date.UTC gives, without a Date per find.
  const year = date.month <= 2 ? date.year - 1 : date.year;
  const era = Math.floor(year / 400);
  const yearOfEra = year - era * 400;
  const dayOfYear = Math.floor((153 * ((date.month + 9) % 12) + 2) / 5) + date.day - 1;
  const dayOfEra = yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear;
  return era * 146_097 + dayOfEra - 719_468;
}

export function dayNumberToIso(n: number): string {
  return msToIsoDate(n * MS_PER_DAY);
}

/** The date in UTC of a time. */
export function msToIsoDate(ms: number): string {
  return new Date(ms).toISOString().slice(0, 10);
}

/** Today's local calendar date, counted as dayNumber does. */
export function todayDayNumber(now: Date): number {
  return dayNumber({ year: now.getFullYear(), month: now.getMonth() + 1, day: now.getDate() });
}

/** Monday 0 … Sunday 6 of a day number (1 January 1970 was a Thursday). */
export function weekdayOfDayNumber(n: number): number {
  return (((n % 7) + 7 + 3) % 7);
}

export interface IsoWeek {
  isoYear: number;
  isoWeek: number;
  startIso: string; // Monday
  endIso: string; // Sunday
}

/** ISO 8601 week of a date: the year of its Thursday, weeks counted from the one holding 4 January. */
export function isoWeekOf(year: number, month: number, day: number): IsoWeek {
  const n = dayNumber({ year, month, day });
  const monday = n - weekdayOfDayNumber(n);
  const isoYear = new Date((monday + 3) * MS_PER_DAY).getUTCFullYear();
  const jan4 = dayNumber({ year: isoYear, month: 1, day: 4 });
  const firstMonday = jan4 - weekdayOfDayNumber(jan4);
  return {
    isoYear,
    isoWeek: Math.floor((monday - firstMonday) / 7) + 1,
    startIso: dayNumberToIso(monday),
    endIso: dayNumberToIso(monday + 6),
  };
}

/** The moment of a find: its time of day when the text has one, else midnight UTC of its date (`iso`, as read). */
export function findTimestampMs(foundDate: string | null | undefined, iso: string): number {
  const t = (foundDate ?? "").trim();
  if (t.length > 10 && /[T ]\d{2}:\d{2}/.test(t)) {
    let text = t.includes("T") ? t : t.replace(" ", "T");
    if (!/[zZ]$/.test(text) && !/[+-]\d{2}:?\d{2}$/.test(text)) text += "Z";
    const ms = Date.parse(text);
    if (Number.isFinite(ms)) return ms;
  }
  const ms = Date.parse(`${iso}T00:00:00Z`);
  return Number.isFinite(ms) ? ms : 0;
}

/** Index 0-8 of a rating step 1…5 (rounded to the nearest half, halves up), or null. */
export function ratingIndex(value: number | null | undefined): number | null {
  if (value === null || value === undefined || !Number.isFinite(value)) return null;
  const step = Math.floor(value * 2 + 0.5) / 2;
  const index = Math.round((step - 1) * 2);
  return index >= 0 && index <= 8 ? index : null;
}

const EARLY_MILESTONES = [50, 100, 200, 250, 500, 750, 1000, 1500, 2000, 2500, 3000];

/** 1, 50, 100, …, 3000, then every 1000 up to 10000, then every 2500; only those up to `total`. */
export function milestoneNumbers(total: number): number[] {
  if (total <= 0) return [];
  const out = [1, ...EARLY_MILESTONES.filter((n) => n <= total)];
  for (let n = 4000; n <= Math.min(total, 10000); n += 1000) out.push(n);
  for (let n = 12500; n <= total; n += 2500) out.push(n);
  return out;
}
