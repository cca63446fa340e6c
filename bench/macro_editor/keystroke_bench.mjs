// One keystroke in a long macro to the repainted layers, in the real program under Xvfb:
// the editor marks the input and measures "macro-keystroke" one frame after the layers were rendered.
//   node bench/macro_editor/keystroke_bench.mjs [lines ...]   (default 2000 5000; needs build/sorvane)
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { projectRoot, startProgram } from "../../tests/e2e/webdriver.mjs";

const { lines: LINES } = JSON.parse(readFileSync(join(projectRoot, "frontend/src/macros/editor/benchMacroLines.json"), "utf8"));
const macro = (n) => Array.from({ length: n }, (_, i) => LINES[i % LINES.length]).join("\n") + "\n";
const KEYSTROKES = 30;

async function measure(s, lineCount) {
  const name = `Bench_${lineCount}`;
  const code = macro(lineCount);
  const saved = await s.invoke("save_macro", { name, code });
  if (!saved.ok) throw new Error(saved.error);
  await s.exec(`localStorage.setItem("srvn:lastMacroName", ${JSON.stringify(name)}); location.reload(); return true;`);
  await new Promise((r) => setTimeout(r, 500));
  await s.waitFor("return !!window.__SORVANE__ && document.readyState === 'complete'");
  await s.click("#tab-macros");
  await s.waitFor(`return document.getElementById("macro-code-input")?.value.length === ${code.length}`);
  const id = await s.find("#macro-code-input");
  const times = [];
  const renders = [];
  for (let i = 0; i < KEYSTROKES; i++) {
    await s.exec(`const a = document.getElementById("macro-code-input"); a.focus();
      const mid = Math.floor(a.value.length / 2); a.setSelectionRange(mid, mid);
      performance.clearMeasures("macro-keystroke"); performance.clearMeasures("macro-keystroke-render"); return true;`);
    await s.cmd("POST", `/element/${id}/value`, { text: "x" });
    await s.waitFor(`return performance.getEntriesByName("macro-keystroke").length > 0`, 5000);
    times.push(await s.exec(`return performance.getEntriesByName("macro-keystroke")[0].duration`));
    renders.push(await s.exec(`return performance.getEntriesByName("macro-keystroke-render")[0]?.duration ?? NaN`));
  }
  const line = (label, list) => {
    list.sort((a, b) => a - b);
    const at = (q) => list[Math.min(list.length - 1, Math.floor(q * list.length))];
    return `${label} median ${at(0.5).toFixed(1)} ms, p90 ${at(0.9).toFixed(1)} ms, max ${list[list.length - 1].toFixed(1)} ms`;
  };
  console.log(`${lineCount} lines (${Math.round(code.length / 1024)} KB), ${KEYSTROKES} keystrokes: ${line("to the repainted layers", times)}; ${line("of which rendering", renders)}`);
}

const counts = process.argv.slice(2).map(Number).filter((n) => n > 0);
const s = await startProgram();
try {
  for (const n of counts.length ? counts : [2000, 5000]) await measure(s, n);
} finally {
  await s.close();
  s.cleanup();
}
