// What a Project-GC virtual-GPS list is made of: its name and the codes it may hold.

const GC_CODE = /^GC[A-Z0-9]+$/i;

/** The list is named after the open collection, "SRVN_Export" when the collection has no name. */
export function projectGcListName(collectionName: string | null): string {
  return `SRVN_${collectionName || "Export"}`;
}

/** The trimmed codes that are GC codes; anything else cannot go onto the list. */
export function projectGcCodes(codes: readonly string[]): string[] {
  return codes.map((c) => c.trim()).filter((c) => GC_CODE.test(c));
}
