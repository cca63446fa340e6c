// The line-number column: numbers 1..n, the failed run's line marked.
import type { LayerSegment } from "./highlightRhai";

export function lineNumberSegments(count: number, errorLine: number | null): LayerSegment[] {
  const numbers = (from: number, to: number) => {
    let s = "";
    for (let i = from; i <= to; i++) s += i === from ? String(i) : `\n${i}`;
    return s;
  };
  if (errorLine === null || errorLine < 1 || errorLine > count) return [{ text: numbers(1, count), cls: null }];
  const out: LayerSegment[] = [];
  if (errorLine > 1) out.push({ text: `${numbers(1, errorLine - 1)}\n`, cls: null });
  out.push({ text: String(errorLine), cls: "macro-line-error" });
  if (errorLine < count) out.push({ text: `\n${numbers(errorLine + 1, count)}`, cls: null });
  return out;
}
