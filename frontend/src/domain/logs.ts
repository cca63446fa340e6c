// Log classes of the recent-log strip, and the date prefixes and day counts of
// stored date texts.
import type { RecentLog } from "./cacheRecord";

export type LogClass = "found" | "dnf" | "maint" | "owner" | "note";

const DNF = new Set(["didn't find it", "didnt find it", "dnf"]);
const MAINT = new Set(["needs maintenance", "needs archived", "temporarily disable listing", "archive", "retract listing"]);
const OWNER = new Set(["owner maintenance", "enable listing", "publish listing"]);
const FOUND = new Set(["found it", "attended", "webcam photo taken"]);

export function logClass(logType: string): LogClass {
  const t = logType.trim().toLowerCase();
  if (FOUND.has(t) || t.startsWith("found")) return "found";
  if (DNF.has(t)) return "dnf";
  if (MAINT.has(t)) return "maint";
  if (OWNER.has(t)) return "owner";
  return "note";
}

const LETTERS: Record<LogClass, string> = { found: "F", dnf: "D", maint: "M", owner: "O", note: "N" };

export function logClassLetter(logType: string): string {
  return LETTERS[logClass(logType)];
}

/** "FDN…": one letter per recent log, newest first. */
export function recentLogLetters(logs: RecentLog[] | null | undefined): string {
  return (logs ?? []).map((l) => logClassLetter(l.logType)).join("");
}

const DATE_PREFIX = /^\d{4}-\d{2}-\d{2}/;

/** The leading "YYYY-MM-DD" of a stored date text, or null. */
export function datePrefix(text: string | null | undefined): string | null {
  if (!text) return null;
  const match = DATE_PREFIX.exec(text.trim());
  return match ? match[0] : null;
}

const DAY_MS = 86_400_000;

/** Whole days from midnight UTC of the text's date until `now`; 0 for a future date, null without a date. */
export function daysSince(text: string | null | undefined, now: number = Date.now()): number | null {
  const prefix = datePrefix(text);
  if (!prefix) return null;
  const year = Number(prefix.slice(0, 4));
  const month = Number(prefix.slice(5, 7));
  const day = Number(prefix.slice(8, 10));
  if (month < 1 || month > 12 || day < 1 || day > 31) return null;
  // A day past the month's end rolls into the next month (31 February is 3 March).
  const instant = new Date(0).setUTCFullYear(year, month - 1, day);
  return Math.max(0, Math.floor((now - instant) / DAY_MS));
}
