// Checks the built page against what the program's shell can serve under its
// Content-Security-Policy: exactly one module script and one stylesheet, both
// by absolute path under /assets/, and no inline script or style.
import { readFileSync } from "node:fs";

const html = readFileSync(new URL("../dist/index.html", import.meta.url), "utf8");
const problems = [];

const scripts = [...html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/gi)];
const moduleScripts = scripts.filter(([, attrs]) => /type="module"/.test(attrs));
if (scripts.length !== 1 || moduleScripts.length !== 1) problems.push(`expected one module script, found ${scripts.length} scripts`);
for (const [, attrs, body] of scripts) {
  if (body.trim()) problems.push("inline script content");
  if (!/src="\/assets\/index-[\w-]+\.js"/.test(attrs)) problems.push(`script not under /assets/: ${attrs}`);
}

const sheets = [...html.matchAll(/<link\b[^>]*rel="stylesheet"[^>]*>/gi)];
if (sheets.length !== 1) problems.push(`expected one stylesheet, found ${sheets.length}`);
for (const [tag] of sheets) if (!/href="\/assets\/index-[\w-]+\.css"/.test(tag)) problems.push(`stylesheet not under /assets/: ${tag}`);

if (/<style\b/i.test(html)) problems.push("inline <style> element");
if (/\sstyle="/i.test(html)) problems.push("inline style attribute");
if (/<link\b[^>]*rel="modulepreload"/i.test(html)) problems.push("extra modulepreload link");
if (!/<div id="root"><\/div>/.test(html)) problems.push('missing <div id="root">');

if (problems.length) {
  console.error(`dist/index.html breaks the page contract:\n  ${problems.join("\n  ")}`);
  process.exit(1);
}
console.log("dist/index.html: one module script, one stylesheet, nothing inline");
