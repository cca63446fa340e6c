// The bulk edit's choices and the one request they make.
import type { BulkUpdateCachesRequest } from "../../domain/cacheActionTypes";

export interface BulkEditChoices {
  userData: Array<{ enabled: boolean; text: string }>;
  found: { enabled: boolean; value: "found" | "unfound" };
  foundDate: { enabled: boolean; date: string };
  status: { enabled: boolean; value: "active" | "disabled" | "archived" };
  userFlag: { enabled: boolean; value: "flagged" | "unflagged" };
}

export function initialBulkChoices(): BulkEditChoices {
  return {
    userData: [0, 1, 2, 3].map(() => ({ enabled: false, text: "" })),
    found: { enabled: false, value: "found" },
    foundDate: { enabled: false, date: "" },
    status: { enabled: false, value: "active" },
    userFlag: { enabled: false, value: "flagged" },
  };
}

/** How many fields will change; the cache status counts as one. */
export function enabledFieldCount(c: BulkEditChoices): number {
  return c.userData.filter((u) => u.enabled).length + [c.found, c.foundDate, c.status, c.userFlag].filter((f) => f.enabled).length;
}

/** A set flag with a blank value clears that field. Values of unset fields are sent too; the back end ignores them. */
export function buildBulkRequest(c: BulkEditChoices, gcCodes: readonly string[]): BulkUpdateCachesRequest {
  const ud = (i: number) => (c.userData[i].enabled ? c.userData[i].text.trim() || null : null);
  return {
    gcCodes: [...gcCodes],
    setUserData1: c.userData[0].enabled,
    userData1: ud(0),
    setUserData2: c.userData[1].enabled,
    userData2: ud(1),
    setUserData3: c.userData[2].enabled,
    userData3: ud(2),
    setUserData4: c.userData[3].enabled,
    userData4: ud(3),
    setFound: c.found.enabled,
    found: c.found.value === "found",
    setFoundDate: c.foundDate.enabled,
    foundDate: c.foundDate.enabled ? c.foundDate.date.trim() || null : null,
    setStatus: c.status.enabled,
    available: c.status.value === "active",
    archived: c.status.value === "archived",
    setUserFlag: c.userFlag.enabled,
    userFlag: c.userFlag.value === "flagged",
  };
}

export function canApplyBulk(c: BulkEditChoices, codes: readonly string[], busy: boolean): boolean {
  return !busy && codes.length > 0 && enabledFieldCount(c) > 0;
}
