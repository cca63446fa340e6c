// The found day-and-month of the filter: typed as "04.05." (day first) or
// "05-04" (month first), stored as MM-DD.

const DAY_FIRST = /^(\d{1,2})\.(\d{1,2})\.?$/;
const MONTH_FIRST = /^(\d{1,2})-(\d{1,2})$/;
// February counts 29 days: the filter matches any year.
const MONTH_LENGTH = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

const two = (n: number) => String(n).padStart(2, "0");

export function parseMonthDay(text: string): string | null {
  const trimmed = text.trim();
  if (!trimmed) return null;
  let month: number;
  let day: number;
  const dayFirst = DAY_FIRST.exec(trimmed);
  const monthFirst = dayFirst ? null : MONTH_FIRST.exec(trimmed);
  if (dayFirst) {
    day = Number(dayFirst[1]);
    month = Number(dayFirst[2]);
  } else if (monthFirst) {
    month = Number(monthFirst[1]);
    day = Number(monthFirst[2]);
  } else {
    return null;
  }
  if (month < 1 || month > 12 || day < 1 || day > MONTH_LENGTH[month - 1]) return null;
  return `${two(month)}-${two(day)}`;
}

/** "04.05." in German, "05-04" otherwise; empty for anything unreadable. */
export function formatMonthDay(value: string, lang: string): string {
  const parsed = parseMonthDay(value);
  if (!parsed) return "";
  return lang === "de" ? `${parsed.slice(3, 5)}.${parsed.slice(0, 2)}.` : parsed;
}
