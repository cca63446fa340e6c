/** The text of a failed host call: the back end rejects with plain German texts. */
export function errorText(e: unknown): string {
  return typeof e === "string" ? e : e instanceof Error ? e.message : String(e);
}
