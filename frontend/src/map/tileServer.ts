// Under automation the program may name a local tile server; asked once per page.
import { getTileServer } from "../host/adapter";

let pending: Promise<string | null> | null = null;

export function tileServerOrigin(): Promise<string | null> {
  pending ??= getTileServer().catch(() => null);
  return pending;
}
