import type { UiLanguage } from "../i18n/uiTexts";
import changelogDe from "./changelog.de.md?raw";
import changelogEn from "./changelog.en.md?raw";

export type ChangelogKind = "added" | "changed" | "fixed" | "other";

export interface ChangelogSection {
  title: string;
  kind: ChangelogKind;
  items: string[];
}

export interface ChangelogRelease {
  version: string;
  date: string | null;
  sections: ChangelogSection[];
}

export interface InlineToken {
  type: "text" | "code" | "bold" | "italic";
  value: string;
}

const RELEASE_LINE = /^##\s+\[?([^\]\s]+)\]?(?:\s+[-–—]\s+(.+))?$/;
const SECTION_LINE = /^###\s+(.+)$/;
const ITEM_LINE = /^[-*]\s+(.+)$/;

/** Releases of a changelog text; lines that fit no pattern are skipped. */
export function parseChangelog(text: string): ChangelogRelease[] {
  const releases: ChangelogRelease[] = [];
  let release: ChangelogRelease | null = null;
  let section: ChangelogSection | null = null;
  for (const raw of text.split("\n")) {
    const line = raw.replace(/\r$/, "").trim();
    if (line === "") continue;
    const r = RELEASE_LINE.exec(line);
    if (r) {
      release = { version: r[1], date: r[2] !== undefined ? r[2].trim() : null, sections: [] };
      releases.push(release);
      section = null;
      continue;
    }
    if (!release) continue;
    const s = SECTION_LINE.exec(line);
    if (s) {
      const title = s[1].trim();
      section = { title, kind: changelogKindOf(title), items: [] };
      release.sections.push(section);
      continue;
    }
    const item = ITEM_LINE.exec(line);
    if (item) {
      if (!section) {
        section = { title: "", kind: "other", items: [] };
        release.sections.push(section);
      }
      section.items.push(item[1].trim());
    }
  }
  return releases;
}

const KIND_PREFIXES: [ChangelogKind, string[]][] = [
  ["added", ["neu", "added", "hinzugefügt"]],
  ["changed", ["verbessert", "geändert", "changed", "improved"]],
  ["fixed", ["behoben", "fixed", "bugfix"]],
];

export function changelogKindOf(title: string): ChangelogKind {
  const t = title.trim().toLowerCase();
  for (const [kind, prefixes] of KIND_PREFIXES) if (prefixes.some((p) => t.startsWith(p))) return kind;
  return "other";
}

// At each position: a code span first, then bold, then italic.
const INLINE = /`([^`]+)`|\*\*([^*]+)\*\*|\*([^*]+)\*/g;

/** Plain text with code spans, bold and italic; no nesting, no escapes, no links. */
export function tokenizeInline(item: string): InlineToken[] {
  const tokens: InlineToken[] = [];
  let at = 0;
  for (const m of item.matchAll(INLINE)) {
    const start = m.index ?? 0;
    if (start > at) tokens.push({ type: "text", value: item.slice(at, start) });
    if (m[1] !== undefined) tokens.push({ type: "code", value: m[1] });
    else if (m[2] !== undefined) tokens.push({ type: "bold", value: m[2] });
    else tokens.push({ type: "italic", value: m[3] });
    at = start + m[0].length;
  }
  if (at < item.length) tokens.push({ type: "text", value: item.slice(at) });
  return tokens;
}

export const parsedChangelogs: Readonly<Record<UiLanguage, ChangelogRelease[]>> = {
  de: parseChangelog(changelogDe),
  en: parseChangelog(changelogEn),
};

export function changelogFor(lang: string): ChangelogRelease[] {
  return lang === "en" ? parsedChangelogs.en : parsedChangelogs.de;
}
