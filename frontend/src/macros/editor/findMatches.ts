import { segmentsToMarkup, type LayerSegment } from "./highlightRhai";

export interface FindOptions {
  matchCase: boolean;
  wholeWord: boolean;
  regex: boolean;
}

export interface FindMatch {
  start: number;
  end: number;
  text: string;
}

export interface FindResult {
  matches: FindMatch[];
  /** The engine's message when the expression cannot be built. */
  error: string | null;
}

export const MAX_FIND_MATCHES = 10_000;

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

function isWordChar(ch: string | undefined): boolean {
  return ch !== undefined && /[A-Za-z0-9_]/.test(ch);
}

export function buildFindRegExp(query: string, options: FindOptions): RegExp {
  const source = options.regex ? query : escapeRegExp(query);
  return new RegExp(source, options.matchCase ? "g" : "gi");
}

export function findMatches(text: string, query: string, options: FindOptions): FindResult {
  if (query === "") return { matches: [], error: null };
  let re: RegExp;
  try {
    re = buildFindRegExp(query, options);
  } catch (err) {
    return { matches: [], error: err instanceof Error ? err.message : String(err) };
  }
  const matches: FindMatch[] = [];
  let m: RegExpExecArray | null;
  while (matches.length < MAX_FIND_MATCHES && (m = re.exec(text)) !== null) {
    const start = m.index;
    const found = m[0];
    if (found === "") {
      // An empty match is no hit; step past it so the search cannot stall.
      re.lastIndex = start + 1;
      if (start >= text.length) break;
      continue;
    }
    const end = start + found.length;
    if (options.wholeWord && (isWordChar(text[start - 1]) || isWordChar(text[end]))) continue;
    matches.push({ start, end, text: found });
  }
  return { matches, error: null };
}

/** With a regular expression the replacement is applied inside the matched text, so "$1" works. */
export function replacementFor(match: FindMatch, query: string, replace: string, options: FindOptions): string {
  if (!options.regex) return replace;
  try {
    const re = new RegExp(query, options.matchCase ? "" : "i");
    return match.text.replace(re, replace);
  } catch {
    return replace;
  }
}

/** Replaces the given matches (sorted, not overlapping) in one pass. */
export function replaceMatches(
  text: string,
  matches: readonly FindMatch[],
  query: string,
  replace: string,
  options: FindOptions,
): string {
  let out = "";
  let last = 0;
  for (const match of matches) {
    out += text.slice(last, match.start) + replacementFor(match, query, replace, options);
    last = match.end;
  }
  return out + text.slice(last);
}

/** The first match that starts at or behind a position, else the first; 0 without matches. */
export function matchIndexFrom(matches: readonly FindMatch[], position: number): number {
  const index = matches.findIndex((m) => m.start >= position);
  return index === -1 ? 0 : index;
}

/** The find layer's runs: every match marked, the current one outlined. */
export function matchSegments(text: string, matches: readonly FindMatch[], current: number): LayerSegment[] {
  const out: LayerSegment[] = [];
  let last = 0;
  matches.forEach((match, i) => {
    if (match.start > last) out.push({ text: text.slice(last, match.start), cls: null });
    out.push({ text: match.text, cls: i === current ? "find-mark find-mark-current" : "find-mark" });
    last = match.end;
  });
  if (last < text.length) out.push({ text: text.slice(last), cls: null });
  return out;
}

export function markMatches(text: string, matches: readonly FindMatch[], current: number): string {
  return segmentsToMarkup(matchSegments(text, matches, current), text, "mark");
}

/** The selection becomes the find text only when short and on one line. */
export function findTextFromSelection(selected: string): string | null {
  if (selected === "" || selected.length > 120 || selected.includes("\n")) return null;
  return selected;
}
