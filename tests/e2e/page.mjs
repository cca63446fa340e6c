// Steps the flows share: a command that must succeed, and a reload of the page.
import assert from "./assert.mjs";

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Invokes a command through the page and answers its value; a failure fails the flow. */
export async function ok(s, cmd, args) {
  const r = await s.invoke(cmd, args);
  assert.equal(r.ok, true, `${cmd}: ${r.error}`);
  return r.value;
}

export async function reload(s) {
  await s.exec("location.reload()");
  await sleep(300);
  await s.waitFor("return !!window.__SORVANE__ && document.readyState === 'complete'", 20000);
}
