// A macro's browser steps in the real program under Xvfb, on the fake pages: 1,000 calls of
// browser_text(selector) on a small page (milliseconds per call, median of the rounds), and browser_html()
// of a 5 MB page (milliseconds, median). The time is the macro's own clock around the calls.
//   xvfb-run -a node bench/macro_browser/macro_browser_bench.mjs [rounds]   (default 5; needs build/sorvane)
import { startProgram } from "../../tests/e2e/webdriver.mjs";
import { startFakeSites } from "../../tests/e2e/fakes/sites.mjs";

const rounds = Number(process.argv[2] ?? "5");
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const sites = await startFakeSites();
const s = await startProgram({ env: sites.env() });
try {
  const created = await s.invoke("create_database", { name: "Bench" });
  if (!created.ok) throw new Error(created.error);
  const run = async (code) => {
    const r = await s.invoke("run_macro", { code, dryRun: false, filteredGcCodes: [], selectedGcCodes: [], allowBrowserControl: true });
    if (!r.ok || !r.value.success) throw new Error(JSON.stringify(r).slice(0, 400));
    return r.value.output;
  };
  await run(`browser_show(); browser_open("http://macro.test/start"); browser_wait_selector("#late", 5000);`);
  const perCall = [], bigPage = [];
  let size = 0;
  for (let i = 0; i < rounds; i++) {
    const [ms] = await run(`let t = timestamp(); for i in 0..1000 { browser_text("h1"); } print(t.elapsed * 1000.0 / 1000.0);`);
    perCall.push(Number(ms));
  }
  await run(`browser_open("http://macro.test/big?mb=5"); browser_wait_load(30000);`);
  for (let i = 0; i < rounds; i++) {
    const [ms, len] = await run(`let t = timestamp(); let h = browser_html(); print(t.elapsed * 1000.0); print(h.len());`);
    bigPage.push(Number(ms));
    size = Number(len);
  }
  console.log(`browser_text(sel) x1000: ${median(perCall).toFixed(3)} ms per call (median of ${rounds}; all ${perCall.map((x) => x.toFixed(3)).join(", ")})`);
  console.log(`browser_html() of ${(size / 1048576).toFixed(1)} MB: ${median(bigPage).toFixed(1)} ms (median of ${rounds}; all ${bigPage.map((x) => x.toFixed(1)).join(", ")})`);
} finally {
  await s.close();
  await sites.close();
}
