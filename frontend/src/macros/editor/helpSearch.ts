// The help panel's reference as data and its search.

export interface HelpItem {
  signature: string;
  description: string;
  /** A short piece of script ending with a line feed. */
  snippet?: string;
}

export interface HelpSection {
  id: string;
  title: string;
  intro?: string;
  items: HelpItem[];
}

/**
 * Keeps the items whose signature or description holds the search text, or a
 * whole section whose title holds it; empty sections are dropped.
 */
export function filterHelpSections(sections: readonly HelpSection[], search: string): HelpSection[] {
  const needle = search.trim().toLowerCase();
  if (needle === "") return [...sections];
  const out: HelpSection[] = [];
  for (const section of sections) {
    if (section.title.toLowerCase().includes(needle)) {
      out.push(section);
      continue;
    }
    const items = section.items.filter(
      (item) => item.signature.toLowerCase().includes(needle) || item.description.toLowerCase().includes(needle),
    );
    if (items.length > 0) out.push({ ...section, items });
  }
  return out;
}

/** Where a snippet goes when there is no text area yet: appended on a line of its own. */
export function appendSnippet(code: string, snippet: string): string {
  return code === "" || code.endsWith("\n") ? code + snippet : `${code}\n${snippet}`;
}

/** A snippet in place of the selection, with the caret behind it. */
export function insertSnippet(
  code: string,
  selectionStart: number,
  selectionEnd: number,
  snippet: string,
): { code: string; caret: number } {
  return {
    code: code.slice(0, selectionStart) + snippet + code.slice(selectionEnd),
    caret: selectionStart + snippet.length,
  };
}
