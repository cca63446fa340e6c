import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CacheRecord } from "../domain/cacheRecord";
import { testCache } from "../domain/testCache";
import { uiTexts } from "../i18n/uiTexts";
import { computeFindStatistics } from "./findStatistics";
import { profileStatsHtml, standaloneStatsHtml } from "./statsHtml";
import { barPercent, gcCodeLink, heatCellColor, heatTextColor, htmlEscape } from "./statsHtmlParts";
import type { OwnLogStats } from "../domain/ownLogStats";

const NOW = new Date("2024-06-15T10:00:00Z");
const HOSTILE = `<img src=x onerror=alert(1)>`;
const bad = (word: string) => `${word} <b>&"'</b> ${HOSTILE}`;

function hostileCaches(): CacheRecord[] {
  const base = { found: true, difficulty: 2, terrain: 3, owner: bad("Owner"), container: bad("Box"), country: bad("Land"), state: bad("Region") };
  return [
    testCache({ ...base, id: 1, gcCode: "GC1A2B", name: bad("Name"), cacheType: bad("Type"), foundDate: "2024-06-14", placedDate: "2003-04-05", elevation: 420, lat: 50.1, lon: 8.6, favoritePoints: 12, attributes: [{ attributeId: 1, inc: true }] }),
    testCache({ ...base, id: 2, gcCode: `GC"><script>x</script>`, name: bad("Zweiter"), cacheType: "Traditional Cache", foundDate: "2024-06-15", placedDate: "2010-01-02", elevation: 95, lat: 49.9, lon: 8.4, favoritePoints: 3 }),
    testCache({ ...base, id: 3, gcCode: "GC3LAB", name: bad("Labor"), cacheType: "Lab Cache", foundDate: "2023-12-31", country: "Deutschland", state: "Hessen", lat: 50, lon: 8 }),
    testCache({ id: 4, gcCode: "GC4", name: "Nicht gefunden", found: false }),
  ];
}

const own: OwnLogStats = {
  matchedFinder: bad("Finder"),
  totalLogs: 2,
  totalWords: 17,
  totalChars: 90,
  avgWords: 8.5,
  medianWords: 8.5,
  longestLog: { gcCode: "GC1A2B", cacheName: bad("Name"), logDate: "2024-06-14", wordCount: 12, charCount: 60, snippet: bad("Danke") },
  shortestLog: { gcCode: `gc"x`, cacheName: bad("Zweiter"), logDate: "2024-06-15", wordCount: 5, charCount: 30, snippet: "TFTC & <3" },
  tftcCount: 1,
  tftcPct: 50,
  topWords: [{ word: "danke", count: 2 }],
};

function statsFor(lang: "de" | "en", caches = hostileCaches(), home: { lat: number; lon: number } | null = { lat: 50, lon: 8 }) {
  const t = uiTexts[lang];
  return computeFindStatistics(caches, 0, t.statsLabCacheType, t.statsUnknownLabel, home, () => NOW);
}

const ALLOWED = new Set(["html", "head", "body", "meta", "title", "style", "div", "table", "tbody", "tr", "td", "th", "strong", "span", "a", "button", "svg", "g", "path", "circle", "line", "text"]);
const ALLOWED_ATTRS = new Set(["style", "class", "href", "target", "rel", "colspan", "cellspacing", "lang", "charset", "name", "content", "type", "xmlns", "viewbox", "viewBox", "width", "height", "d", "fill", "fill-opacity", "stroke", "stroke-width", "stroke-dasharray", "vector-effect", "cx", "cy", "r", "x", "y", "x1", "y1", "x2", "y2", "text-anchor", "dominant-baseline", "font-size", "font-weight", "onclick"]);

function parse(html: string): Document {
  return new DOMParser().parseFromString(html, "text/html");
}

describe("the statistics page", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(NOW);
  });
  afterEach(() => vi.useRealTimers());

  describe.each(["de", "en"] as const)("in %s", (lang) => {
    const t = uiTexts[lang];
    const pages = () => {
      const stats = statsFor(lang);
      return {
        profile: profileStatsHtml(stats, bad("Cacher"), lang, t, null, own),
        standalone: standaloneStatsHtml(stats, bad("Cacher"), lang, t, null, own),
      };
    };

    it("matches the golden files", async () => {
      const { profile, standalone } = pages();
      await expect(profile).toMatchFileSnapshot(`./__golden__/profile.${lang}.html`);
      await expect(standalone).toMatchFileSnapshot(`./__golden__/standalone.${lang}.html`);
    });

    it("holds no element or attribute from the data and every data text as text", () => {
      for (const html of Object.values(pages())) {
        const doc = parse(html);
        const elements = [...doc.querySelectorAll("*")];
        expect(elements.map((e) => e.tagName.toLowerCase()).filter((n) => !ALLOWED.has(n))).toEqual([]);
        const attrs = elements.flatMap((e) => [...e.attributes].map((a) => a.name));
        expect(attrs.filter((a) => !ALLOWED_ATTRS.has(a))).toEqual([]);
        const handlers = elements.filter((e) => e.hasAttribute("onclick")).map((e) => e.getAttribute("onclick"));
        expect(handlers.every((h) => h === "document.body.classList.toggle('dark')" || h === "window.print()")).toBe(true);
        expect(doc.querySelectorAll("script, img, b")).toHaveLength(0);
        const text = doc.body.textContent ?? "";
        for (const word of ["Name", "Zweiter", "Owner", "Box", "Land", "Region", "Type", "Danke"]) expect(text).toContain(bad(word));
        expect(text).toContain(`GC"><SCRIPT>X</SCRIPT>`);
        for (const a of doc.querySelectorAll("a")) expect(a.getAttribute("href")).toMatch(/^https:\/\/coord\.info\/GC[A-Z0-9]+$/);
      }
    });

    it("escapes the cacher name in the header and the page title", () => {
      const stats = statsFor(lang);
      const page = standaloneStatsHtml(stats, "  <b>  ", lang, t, null, null);
      expect(page).toContain(`<title>${t.statsTitle} – &lt;b&gt;</title>`);
      expect(parse(page).querySelector(".srvn-wrap > div > div > div")?.textContent).toBe(`${t.statsTitle} – <b>`);
    });

    it("carries the local date of the figures in the header and the footer", () => {
      const html = profileStatsHtml(statsFor(lang), "", lang, t, null, null);
      const today = lang === "de" ? "15.06.2024" : "2024-06-15";
      expect(html).toContain(`Sorvane · ${today}`);
      const footer = [...parse(html).querySelectorAll("div")].at(-1)!;
      expect(footer.textContent).toBe(`${t.statsHtmlGeneratedWith} Sorvane · ${today}`);
      expect(footer.querySelector("a")).toBeNull();
    });
  });

  it("lists 25 of 30 countries as bars and draws the maps only in the standalone page", () => {
    const t = uiTexts.de;
    const countries = Array.from({ length: 30 }, (_, i) => testCache({ id: i + 1, gcCode: `GC${i + 1}`, found: true, country: i === 0 ? "Deutschland" : `Land ${i}`, foundDate: "2024-01-02" }));
    const stats = statsFor("de", countries);
    const only = { includeCountries: true };
    const off = defaultsOff();
    const profile = parse(profileStatsHtml(stats, "", "de", t, { ...off, ...only }, null));
    const rows = [...profile.querySelectorAll("td")].filter((td) => td.getAttribute("style")?.includes("#0ea5e9") || td.innerHTML.includes("#0ea5e9"));
    expect(rows.filter((td) => td.querySelector("div div"))).toHaveLength(25);
    expect(profile.querySelectorAll("svg")).toHaveLength(0);
    const page = parse(standaloneStatsHtml(stats, "", "de", t, { ...off, ...only }, null));
    expect(page.querySelectorAll(".srvn-maps-grid svg")).toHaveLength(2);
  });

  it("shows an orange LAB for a milestone on a Lab cache", () => {
    const t = uiTexts.de;
    const lab = [testCache({ id: 1, gcCode: "GCLAB1", found: true, cacheType: "Lab Cache", foundDate: "2024-01-02" })];
    const html = profileStatsHtml(statsFor("de", lab), "", "de", t, { ...defaultsOff(), includeMilestones: true }, null);
    expect(html).toContain(`<span style="color:#ea580c;font-family:Consolas,Menlo,monospace;font-weight:700;">LAB</span>`);
    expect(html).not.toContain("coord.info/GCLAB1");
  });
});

function defaultsOff() {
  return {
    includeBadges: false,
    includeOverview: false,
    includeMatrix: false,
    includeCalendar: false,
    includeJasmer: false,
    includeYearMonth: false,
    includeWeekday: false,
    includeTypes: false,
    includeContainers: false,
    includeCountries: false,
    includeElevation: false,
    includeDistance: false,
    includeCompass: false,
    includeOwnersAndAttributes: false,
    includeFavoritesAndOldest: false,
    includeOwnLogs: false,
    includeMilestones: false,
  };
}

describe("the page's small builders", () => {
  it.each([
    ["a & b", "a &amp; b"],
    [`<"'>`, "&lt;&quot;&#39;&gt;"],
    ["&amp;", "&amp;amp;"],
  ])("escapes %s", (text, html) => {
    expect(htmlEscape(text)).toBe(html);
  });

  it.each([
    [" gc12ab ", "https://coord.info/GC12AB"],
    ["GC1", "https://coord.info/GC1"],
    ["GC", null],
    ["GC-12", null],
    ["XY123", null],
    [`GC1"><b>`, null],
    ["GCÄ1", null],
  ])("links %s only when it is GC with letters and digits", (code, href) => {
    const doc = new DOMParser().parseFromString(gcCodeLink(code), "text/html");
    expect(doc.querySelector("a")?.getAttribute("href") ?? null).toBe(href);
    expect(doc.body.textContent).toBe(code.trim().toUpperCase());
    expect(doc.querySelectorAll("b")).toHaveLength(0);
  });

  it.each([
    [0, 10, "#f1f5f9", "#94a3b8"],
    [1, 1, "#10b981", "#ffffff"],
    [1, 100, "#d1fae5", "#065f46"],
    [5, 100, "#6ee7b7", "#065f46"],
    [20, 100, "#10b981", "#ffffff"],
    [100, 100, "#047857", "#ffffff"],
  ])("heat colours of %i against %i", (count, largest, bg, fg) => {
    expect([heatCellColor(count, largest), heatTextColor(count, largest)]).toEqual([bg, fg]);
  });

  it.each([
    [0, 0, 0],
    [5, 0, 0],
    [1, 1000, 2],
    [1, 3, 33],
    [0, 3, 0],
  ])("bar of %i against %i is %i percent", (count, largest, pct) => {
    expect(barPercent(count, largest)).toBe(pct);
  });
});
