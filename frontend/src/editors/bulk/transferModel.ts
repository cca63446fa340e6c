// The copy/move dialog's choices, the target databases it offers and the request it sends.
import type { TransferCachesRequest } from "../../domain/cacheActionTypes";
import { otherDatabases, samePath, type DatabaseEntry, type DbStatus } from "../../domain/dbStatus";

export interface TransferChoices {
  mode: "copy" | "move";
  targetKind: "existing" | "new";
  targetPath: string;
  newName: string;
  conflictPolicy: "overwrite" | "newer" | "skip";
}

export function initialTransferChoices(status: DbStatus): TransferChoices {
  const first = otherDatabases(status)[0];
  return { mode: "copy", targetKind: first ? "existing" : "new", targetPath: first?.path ?? "", newName: "", conflictPolicy: "overwrite" };
}

/** All five keys always; the target not chosen is null. */
export function buildTransferRequest(c: TransferChoices, gcCodes: readonly string[]): TransferCachesRequest {
  return {
    gcCodes: [...gcCodes],
    targetDbPath: c.targetKind === "existing" ? c.targetPath.trim() : null,
    newTargetDbName: c.targetKind === "new" ? c.newName.trim() : null,
    mode: c.mode,
    conflictPolicy: c.conflictPolicy,
  };
}

export function canSubmitTransfer(c: TransferChoices, gcCodes: readonly string[], busy: boolean): boolean {
  const target = c.targetKind === "existing" ? c.targetPath : c.newName;
  return !busy && gcCodes.length > 0 && target.trim() !== "";
}

/** The select's options: the other databases, then a chosen path that is none of them. */
export function targetOptions(others: readonly DatabaseEntry[], chosen: string): Array<{ name: string; path: string }> {
  const options = others.map((e) => ({ name: e.name, path: e.path }));
  if (chosen && !others.some((e) => samePath(e.path, chosen))) options.push({ name: chosen, path: chosen });
  return options;
}

/** Where a new database will be written. */
export function newDatabasePreview(folder: string, name: string): string {
  return `${folder.replace(/\/+$/, "")}/${name.trim() || "name"}.db`;
}
