// A long, realistic macro for the editor's benchmarks: comments, strings,
// numbers, keywords and built-ins on every line, about 38 characters a line.
// The lines are data so the benchmark in the real program uses the same text.
import data from "./benchMacroLines.json";

export function benchMacro(lineCount: number): string {
  const out: string[] = [];
  for (let i = 0; i < lineCount; i++) out.push(data.lines[i % data.lines.length]);
  return `${out.join("\n")}\n`;
}
