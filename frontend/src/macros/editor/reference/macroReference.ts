// The macro API reference of the help panel. The texts live in one JSON file
// with both languages side by side, so the two lists cannot drift apart and
// the back end's tests can compile every snippet from the same data.
import type { HelpSection } from "../helpSearch";
import data from "./macroReference.json";

type Localized = string | { de: string; en: string };

interface RawItem {
  signature: Localized;
  description: Localized;
  snippet?: Localized;
}

interface RawSection {
  id: string;
  title: Localized;
  intro?: Localized;
  items: RawItem[];
}

const pick = (text: Localized, lang: "de" | "en"): string => (typeof text === "string" ? text : text[lang]);

function build(lang: "de" | "en"): HelpSection[] {
  return (data.sections as RawSection[]).map((s) => ({
    id: s.id,
    title: pick(s.title, lang),
    ...(s.intro !== undefined ? { intro: pick(s.intro, lang) } : {}),
    items: s.items.map((i) => ({
      signature: pick(i.signature, lang),
      description: pick(i.description, lang),
      ...(i.snippet !== undefined ? { snippet: pick(i.snippet, lang) } : {}),
    })),
  }));
}

const sections = { de: build("de"), en: build("en") };

/** The reference of one interface language (English for "en", German otherwise). */
export function macroReference(lang: string): readonly HelpSection[] {
  return lang === "en" ? sections.en : sections.de;
}
