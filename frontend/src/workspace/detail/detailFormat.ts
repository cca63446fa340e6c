// Small texts of the detail panel.

/** "2024-03-05T10:00:00-07:00" → "2024-03-05 10:00:00": the first T becomes a blank, a trailing zone goes. */
export function foundDateText(text: string | null): string {
  if (!text) return "";
  return text.replace("T", " ").replace(/(?:[zZ]|[+-]\d{2}:?\d{2})$/, "");
}

/** The tone class of a log's type pill. */
export function logTone(logType: string): string {
  const lower = logType.toLowerCase();
  if (lower.includes("didn")) return "log-dnf";
  if (lower.includes("found")) return "log-found";
  if (["maintenance", "archive", "disable"].some((w) => lower.includes(w))) return "log-warn";
  return "log-note";
}

export function regionText(state: string | null, country: string | null): string {
  return [state, country].filter((v): v is string => !!v && v.trim() !== "").join(", ");
}
