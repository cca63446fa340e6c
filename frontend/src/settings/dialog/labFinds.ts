export const MAX_LAB_FINDS = 999999;

/** The typed text as a count of found Labs: digits only, empty is 0, capped. */
export function labFindsFromText(text: string): number {
  const digits = text.replace(/\D/g, "");
  return digits ? Math.min(Number(digits), MAX_LAB_FINDS) : 0;
}
