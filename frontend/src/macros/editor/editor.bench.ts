// Run with `npx vitest bench --run src/macros/editor` (not part of the test run).
import { bench, describe } from "vitest";
import { benchMacro } from "./benchMacro";
import { findMatches } from "./findMatches";
import { highlightSegments, lineCount } from "./highlightRhai";
import { lineNumberSegments } from "./lineNumbers";

// Every letter matches, so the search stops at the cap of 10,000.
const letters = { matchCase: false, wholeWord: false, regex: true };

for (const lines of [2000, 5000]) {
  const text = benchMacro(lines);
  describe(`${lines} lines, ${Math.round(text.length / 1024)} KB`, () => {
    bench("highlighting plus line numbers", () => {
      highlightSegments(text);
      lineNumberSegments(lineCount(text), null);
    });
    bench("search collecting the capped 10,000 matches", () => {
      findMatches(text, "[a-z]", letters);
    });
  });
}
