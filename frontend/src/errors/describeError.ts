export interface ErrorDescription {
  message?: string;
  details?: string;
}

function jsonText(value: unknown): string | undefined {
  try {
    return JSON.stringify(value);
  } catch {
    return String(value);
  }
}

/** Turns any thrown or rejected value into a message and optional details. */
export function describeError(value: unknown): ErrorDescription {
  if (value instanceof Error) {
    return { message: value.message || value.name || "Unknown error", details: value.stack };
  }
  if (typeof value === "string") return { message: value };
  return { message: jsonText(value) };
}

/** The text one console argument contributes to a report. */
export function argumentText(value: unknown): string {
  if (value instanceof Error) return value.message || value.name;
  if (typeof value === "string") return value;
  return jsonText(value) ?? String(value);
}
