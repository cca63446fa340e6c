// The pocket-query dialog's form: the stored record as the dialog reads it, the
// rules that keep its switches consistent, the target checks, the order of its
// validation, and the record it hands to the start.
import { otherDatabases, samePath, type DatabaseEntry, type DbStatus } from "../domain/dbStatus";

/** The run's options, key for key as the back end reads and stores them per collection (a plain record for the start). */
export type PqHousekeepingSettings = {
  nameInclude: string;
  nameExclude: string;
  archiveMissing: boolean;
  markMissing: boolean;
  markUserField: number;
  markValue: string;
  moveFoundToDb: boolean;
  moveFoundTargetDb: string;
  deleteFound: boolean;
  excludeOwnCaches: boolean;
  skipOwnCachesOnImport: boolean;
};

export const DEFAULT_PQ_SETTINGS: Readonly<PqHousekeepingSettings> = {
  nameInclude: "",
  nameExclude: "",
  archiveMissing: false,
  markMissing: false,
  markUserField: 1,
  markValue: "",
  moveFoundToDb: false,
  moveFoundTargetDb: "",
  deleteFound: false,
  excludeOwnCaches: false,
  skipOwnCachesOnImport: false,
};

const text = (v: unknown) => (typeof v === "string" ? v : "");

/** A user-data column 1 to 4; anything else (a text, 0, 9, 2.5) is column 1. */
export function userDataField(v: unknown): number {
  const n = typeof v === "string" && v.trim() !== "" ? Number(v) : v;
  return typeof n === "number" && Number.isInteger(n) && n >= 1 && n <= 4 ? n : 1;
}

/** The stored record as the form starts from it; delete wins over move, as the run would decide. */
export function settingsFromStored(answer: unknown): PqHousekeepingSettings {
  if (answer === null || typeof answer !== "object" || Array.isArray(answer)) return { ...DEFAULT_PQ_SETTINGS };
  const s = answer as Record<string, unknown>;
  const deleteFound = Boolean(s.deleteFound);
  return {
    nameInclude: text(s.nameInclude),
    nameExclude: text(s.nameExclude),
    archiveMissing: Boolean(s.archiveMissing),
    markMissing: Boolean(s.markMissing),
    markUserField: userDataField(s.markUserField),
    markValue: text(s.markValue),
    moveFoundToDb: !deleteFound && Boolean(s.moveFoundToDb),
    moveFoundTargetDb: text(s.moveFoundTargetDb),
    deleteFound,
    excludeOwnCaches: Boolean(s.excludeOwnCaches),
    skipOwnCachesOnImport: Boolean(s.skipOwnCachesOnImport),
  };
}

/** Moving turns deleting off and, with no target yet, proposes the first other collection. */
export function withMoveFound(s: PqHousekeepingSettings, on: boolean, others: readonly DatabaseEntry[]): PqHousekeepingSettings {
  if (!on) return { ...s, moveFoundToDb: false };
  const target = s.moveFoundTargetDb.trim() === "" && others.length > 0 ? others[0].path : s.moveFoundTargetDb;
  return { ...s, moveFoundToDb: true, deleteFound: false, moveFoundTargetDb: target };
}

/** Deleting turns moving off. */
export function withDeleteFound(s: PqHousekeepingSettings, on: boolean): PqHousekeepingSettings {
  return on ? { ...s, deleteFound: true, moveFoundToDb: false } : { ...s, deleteFound: false };
}

/** A file chosen in the picker becomes the move's target and switches deleting off. */
export function withPickedTarget(s: PqHousekeepingSettings, path: string): PqHousekeepingSettings {
  return { ...s, moveFoundToDb: true, deleteFound: false, moveFoundTargetDb: path };
}

export interface MoveTarget {
  /** The collections the move may go to: present ones other than the open one. */
  others: DatabaseEntry[];
  /** The trimmed target text. */
  target: string;
  /** The other collection at exactly that path. */
  known: DatabaseEntry | null;
  /** A remembered target that the recent list names as gone. */
  missing: boolean;
}

/**
 * Where the move goes. Paths compare exactly, as the copy/move dialog does:
 * on this system "Harz.db" and "harz.db" are two files, so neither hides the other.
 */
export function moveTarget(s: PqHousekeepingSettings, status: DbStatus): MoveTarget {
  const others = otherDatabases(status);
  const target = s.moveFoundTargetDb.trim();
  const known = target === "" ? null : (others.find((e) => samePath(e.path, target)) ?? null);
  const missing =
    s.moveFoundToDb && target !== "" && known === null && status.recentDatabases.some((e) => !e.exists && samePath(e.path, target));
  return { others, target, known, missing };
}

export type PqFormError = "pqMoveFoundTargetRequired" | "pqMoveFoundSameDbError" | "pqMarkValueRequired";

/** The first reason the form cannot start, in the order the user is told of them. */
export function pqFormError(s: PqHousekeepingSettings, activePath: string | null): PqFormError | null {
  const target = s.moveFoundTargetDb.trim();
  if (s.moveFoundToDb && target === "") return "pqMoveFoundTargetRequired";
  if (s.moveFoundToDb && samePath(target, activePath)) return "pqMoveFoundSameDbError";
  if (s.markMissing && s.markValue.trim() === "") return "pqMarkValueRequired";
  return null;
}

/** The record the start receives: the texts trimmed, every key present. */
export function startedSettings(s: PqHousekeepingSettings): PqHousekeepingSettings {
  return {
    ...s,
    nameInclude: s.nameInclude.trim(),
    nameExclude: s.nameExclude.trim(),
    markValue: s.markValue.trim(),
    moveFoundTargetDb: s.moveFoundTargetDb.trim(),
  };
}
