import {
  ChartColumn,
  CodeXml,
  Compass,
  Database,
  Download,
  FileUp,
  Funnel,
  Globe,
  Map,
  Settings,
  Table2,
  type LucideIcon,
} from "lucide-react";
import type { UiLanguage } from "../i18n/uiTexts";
import { helpTopicsDe } from "./topics.de";
import { helpTopicsEn } from "./topics.en";

/** One section of a help page; its members are drawn in a fixed order. */
export interface HelpBlock {
  heading?: string;
  paragraphs?: string[];
  steps?: string[];
  bullets?: string[];
  tip?: string;
}

export interface HelpTopic {
  id: string;
  title: string;
  summary: string;
  blocks: HelpBlock[];
}

const ICONS: Record<string, LucideIcon> = {
  "getting-started": Compass,
  databases: Database,
  import: FileUp,
  "browser-sync": Globe,
  "table-edit": Table2,
  filters: Funnel,
  map: Map,
  stats: ChartColumn,
  macros: CodeXml,
  export: Download,
  settings: Settings,
};

export function helpTopicsFor(lang: UiLanguage): HelpTopic[] {
  return lang === "en" ? helpTopicsEn : helpTopicsDe;
}

export function helpTopicIcon(id: string): LucideIcon | null {
  return Object.prototype.hasOwnProperty.call(ICONS, id) ? ICONS[id] : null;
}

/** The search text as it is compared: trimmed and lower-cased without locale rules. */
export function helpQuery(text: string): string {
  return text.trim().toLowerCase();
}

/** True when the topic's title, summary or any text of its blocks contains the query. */
export function helpTopicMatches(topic: HelpTopic, query: string): boolean {
  if (query === "") return true;
  const has = (text: string | undefined) => text !== undefined && text.toLowerCase().includes(query);
  return (
    has(topic.title) ||
    has(topic.summary) ||
    topic.blocks.some(
      (b) =>
        has(b.heading) ||
        has(b.tip) ||
        (b.paragraphs ?? []).some(has) ||
        (b.bullets ?? []).some(has) ||
        (b.steps ?? []).some(has),
    )
  );
}

/** The topic shown: the selected one while it matches, else the first match, else none. */
export function shownHelpTopic(matching: HelpTopic[], selectedId: string): HelpTopic | null {
  return matching.find((t) => t.id === selectedId) ?? matching[0] ?? null;
}

/**
 * A bullet's bold label: the text up to the first ": " when that colon stands
 * at index 1 to 47; otherwise the bullet has no label.
 */
export function bulletLabel(text: string): { label: string; rest: string } | null {
  const at = text.indexOf(": ");
  if (at < 1 || at > 47) return null;
  return { label: text.slice(0, at + 1), rest: text.slice(at + 1) };
}
