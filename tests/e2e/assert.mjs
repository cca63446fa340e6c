import assert from "node:assert/strict";
export default assert;

// Runs `flow` with a started program and always closes it.
export async function withProgram(flow, options) {
  const { startProgram } = await import("./webdriver.mjs");
  const s = await startProgram(options);
  try {
    await flow(s);
  } finally {
    await s.close();
    if (!options || (!options.keepData && !options.dataHome)) s.cleanup();
  }
}
