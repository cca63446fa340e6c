import { describe, expect, it } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { uiTexts } from "../i18n/uiTexts";
import { HelpDialog } from "./HelpDialog";
import { TextsProvider } from "../ui/context/TextsProvider";
import { bulletLabel, helpQuery, helpTopicIcon, helpTopicMatches, helpTopicsFor, type HelpTopic } from "./helpTopics";

const topic: HelpTopic = {
  id: "x",
  title: "Karte",
  summary: "Eine Übersicht.",
  blocks: [{ heading: "Ebenen", paragraphs: ["Vier Layer"], steps: ["Klick auf Kreis"], bullets: ["Messen: Strecken"], tip: "Tipp mit Wolke" }],
};

describe("helpTopicMatches", () => {
  it.each([
    ["", true],
    [helpQuery("  MAP  "), false],
    [helpQuery(" KARTE "), true],
    ["übersicht", true],
    ["ebenen", true],
    ["layer", true],
    ["kreis", true],
    ["strecken", true],
    ["wolke", true],
    ["vier kreis", false],
  ])("query %j matches: %s", (query, expected) => {
    expect(helpTopicMatches(topic, query)).toBe(expected);
  });

  it("finds the same topics for ' MAP ' as for 'map'", () => {
    const ids = (q: string) => helpTopicsFor("en").filter((t) => helpTopicMatches(t, helpQuery(q))).map((t) => t.id);
    expect(ids(" MAP ")).toEqual(ids("map"));
    expect(ids("map")).toContain("map");
  });
});

describe("bulletLabel", () => {
  const colonAt = (i: number) => `${"a".repeat(i)}: rest`;
  it.each([
    ["colon at index 0", colonAt(0), null],
    ["colon at index 1", colonAt(1), { label: "a:", rest: " rest" }],
    ["colon at index 47", colonAt(47), { label: `${"a".repeat(47)}:`, rest: " rest" }],
    ["colon at index 48", colonAt(48), null],
    ["a colon without a blank", "Zeit:10 Uhr", null],
    ["only the first ': ' counts", "A: b: c", { label: "A:", rest: " b: c" }],
  ])("%s", (_name, text, expected) => {
    expect(bulletLabel(text)).toEqual(expected);
  });
});

describe("both topic lists", () => {
  const shape = (lang: "de" | "en") =>
    helpTopicsFor(lang).map((t) => ({
      id: t.id,
      blocks: t.blocks.map((b) => [b.paragraphs?.length ?? 0, b.steps?.length ?? 0, b.bullets?.length ?? 0, b.tip ? 1 : 0]),
    }));
  const bullets = (lang: "de" | "en") => helpTopicsFor(lang).flatMap((t) => t.blocks.flatMap((b) => b.bullets ?? []));

  it("have the eleven topics in order with their block counts, and the same shape", () => {
    const de = shape("de");
    expect(de.map((t) => [t.id, t.blocks.length])).toEqual([
      ["getting-started", 3],
      ["databases", 2],
      ["import", 2],
      ["browser-sync", 3],
      ["table-edit", 2],
      ["filters", 3],
      ["map", 1],
      ["stats", 1],
      ["macros", 1],
      ["export", 1],
      ["settings", 1],
    ]);
    expect(shape("en")).toEqual(de);
  });

  it.each(["de", "en"] as const)("%s holds 78 bullets, 77 of them labelled, every block a heading and content", (lang) => {
    expect(bullets(lang)).toHaveLength(78);
    expect(bullets(lang).filter((b) => bulletLabel(b) !== null)).toHaveLength(77);
    for (const t of helpTopicsFor(lang)) {
      expect(helpTopicIcon(t.id)).not.toBeNull();
      for (const b of t.blocks) {
        expect(b.heading).toBeTruthy();
        expect((b.paragraphs?.length ?? 0) + (b.steps?.length ?? 0) + (b.bullets?.length ?? 0) + (b.tip ? 1 : 0)).toBeGreaterThan(0);
      }
    }
  });

  it.each(["de", "en"] as const)("%s titles the program Sorvane", (lang) => {
    expect(helpTopicsFor(lang)[0].summary).toContain("Sorvane");
    expect(helpTopicIcon("nothing")).toBeNull();
  });
});

describe("what the help tells of keys and buttons", () => {
  const topicText = (lang: "de" | "en", id: string) => {
    const t = helpTopicsFor(lang).find((x) => x.id === id)!;
    return [t.title, t.summary, ...t.blocks.flatMap((b) => [b.heading, b.tip, ...(b.paragraphs ?? []), ...(b.steps ?? []), ...(b.bullets ?? [])])].join("\n");
  };
  // The keys each view answers, named in the topic of that view.
  it.each<[string, string[], string[]]>([
    ["filters", ["Strg+F"], ["Ctrl+F"]],
    ["table-edit", ["Strg+A", "Entf", "Esc", "Strg+Klick", "Umschalt+Klick", "Strg+Enter"], ["Ctrl+A", "Del", "Esc", "Ctrl+click", "Shift+click", "Ctrl+Enter"]],
    ["map", ["Esc", "Enter"], ["Esc", "Enter"]],
    ["macros", ["Strg+Enter", "Strg+S", "Strg+Z", "Strg+Y", "Strg+F", "Strg+H", "F3", "Esc"], ["Ctrl+Enter", "Ctrl+S", "Ctrl+Z", "Ctrl+Y", "Ctrl+F", "Ctrl+H", "F3", "Esc"]],
  ])("the %s topic names its keys", (id, de, en) => {
    for (const key of de) expect(topicText("de", id)).toContain(key);
    for (const key of en) expect(topicText("en", id)).toContain(key);
  });

  it.each(["de", "en"] as const)("in %s the macros topic calls the run buttons what they say", (lang) => {
    const text = topicText(lang, "macros");
    expect(text).toContain(uiTexts[lang].macroDryRunBtn);
    expect(text).toContain(uiTexts[lang].macroRunBtn);
    expect(helpTopicsFor(lang).map((t) => topicText(lang, t.id)).join("\n")).not.toMatch(/Probelauf/);
  });
});

describe("HelpDialog", () => {
  function Harness({ lang, open = true, onClose = () => undefined }: { lang: "de" | "en"; open?: boolean; onClose?: () => void }) {
    return <TextsProvider lang={lang}>{open ? <HelpDialog onClose={onClose} /> : null}</TextsProvider>;
  }
  const shownId = () => document.querySelector(".help-content")?.getAttribute("data-topic") ?? null;
  const search = (text: string) => fireEvent.change(document.getElementById("help-search-input")!, { target: { value: text } });
  const navIds = () => [...document.querySelectorAll(".help-nav-item")].map((e) => e.getAttribute("data-topic"));

  it("keeps the selected topic while a search hides it, and shows it again when cleared", () => {
    render(<Harness lang="de" />);
    expect(shownId()).toBe("getting-started");
    fireEvent.click(document.querySelector('.help-nav-item[data-topic="stats"]')!);
    expect(shownId()).toBe("stats");
    search("feldnotizen");
    expect(navIds()).toEqual(["import"]);
    expect(shownId()).toBe("import");
    fireEvent.click(document.getElementById("help-search-clear")!);
    expect(shownId()).toBe("stats");
    expect(navIds()).toHaveLength(11);
  });

  it("shows the empty state in list and page when nothing matches, with the footer in place", () => {
    render(<Harness lang="de" />);
    search("zzqx");
    expect(document.querySelector(".help-nav-empty")!.textContent).toBe("Keine passenden Hilfethemen gefunden.");
    expect(document.querySelector(".help-empty-state")!.textContent).toBe("Keine passenden Hilfethemen gefunden.");
    expect(document.getElementById("help-ok")).not.toBeNull();
  });

  it("keeps topic and search across closing and a change of language; Escape and the backdrop close", () => {
    let closed = 0;
    const onClose = () => closed++;
    const { rerender } = render(<Harness lang="de" onClose={onClose} />);
    fireEvent.click(document.querySelector('.help-nav-item[data-topic="map"]')!);
    search("OpenStreetMap");
    fireEvent.keyDown(document.getElementById("help-search-input")!, { key: "Escape" });
    expect(closed).toBe(1);
    rerender(<Harness lang="de" open={false} onClose={onClose} />);
    expect(document.getElementById("help-dialog")).toBeNull();
    rerender(<Harness lang="en" onClose={onClose} />);
    expect(shownId()).toBe("map");
    expect((document.getElementById("help-search-input") as HTMLInputElement).value).toBe("OpenStreetMap");
    expect(screen.getByRole("heading", { level: 4 }).textContent).toBe("Interactive Map");
    fireEvent.mouseDown(document.querySelector(".help-modal")!);
    expect(closed).toBe(1);
    fireEvent.mouseDown(document.getElementById("help-backdrop")!);
    expect(closed).toBe(2);
  });

  it("draws a bullet's label in bold and the rest plain", () => {
    render(<Harness lang="en" />);
    const first = document.querySelector(".help-bullets li")!;
    expect(first.querySelector("strong")!.textContent).toBe("Caches:");
    expect(first.textContent).toBe("Caches: the table of all caches of the active database with search, filter and details.");
  });
});
