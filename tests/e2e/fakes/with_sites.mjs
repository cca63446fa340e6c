// The program started against the fake websites, and a command that must succeed.
import assert, { withProgram } from "../assert.mjs";
import { startFakeSites } from "./sites.mjs";

export async function invokeOk(s, command, args = {}) {
  const r = await s.invoke(command, args);
  assert.ok(r.ok, `${command}: ${r.error}`);
  return r.value;
}

export async function withSites(flow, options = {}) {
  const sites = await startFakeSites();
  try {
    await withProgram((s) => flow(s, sites), { ...options, env: { ...sites.env(), ...(options.env ?? {}) } });
  } finally {
    await sites.close();
  }
}
