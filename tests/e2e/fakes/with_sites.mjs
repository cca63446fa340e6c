// The program started against the fake websites, and a command that must succeed.
import assert, { withProgram } from "../assert.mjs";
import { startFakeSites } from "./sites.mjs";

export async function invokeOk(s, command, args = {}) {
  const r = await s.invoke(command, args);
  assert.ok(r.ok, `${command}: ${r.error}`);
  return r.value;
}

// Waits until `probe` answers something truthy, and answers it.
export async function until(what, probe, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

export async function withSites(flow, options = {}) {
  const sites = await startFakeSites();
  try {
    await withProgram((s) => flow(s, sites), { ...options, env: { ...sites.env(), ...(options.env ?? {}) } });
  } finally {
    await sites.close();
  }
}
