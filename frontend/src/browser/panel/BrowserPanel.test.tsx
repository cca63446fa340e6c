import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import type { LabsImportStatus, PgcImportStatus, PqImportStatus, TabSummary } from "../../domain/browserRecords";
import { invoke } from "../../host/adapter";
import { uiTexts } from "../../i18n/uiTexts";
import { TextsContext } from "../../ui/context/TextsContext";
import { BrowserPanel, type BrowserPanelProps } from "./BrowserPanel";
import { makeInvoke } from "../../test/hostMock";
import { fakeFrames } from "./testing/layoutFakes";
import { panelProps, tab } from "./testing/panelProps";

vi.mock("../../host/adapter", () => ({ invoke: vi.fn(() => Promise.resolve(null)) }));
const mockedInvoke = vi.mocked(invoke);
/** The back end as these commands answer; the layout's syncs always succeed. */
const answer = (handlers: Parameters<typeof makeInvoke>[0]) =>
  mockedInvoke.mockImplementation(makeInvoke({ gc_browser_sync: () => null, ...handlers }) as typeof invoke);

beforeEach(() => {
  fakeFrames();
  answer({});
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  mockedInvoke.mockReset();
});

function show(over: Partial<BrowserPanelProps> = {}, lang: "de" | "en" = "de") {
  const props = panelProps(over);
  render(
    <TextsContext.Provider value={{ lang, t: uiTexts[lang] }}>
      <BrowserPanel {...props} />
    </TextsContext.Provider>,
  );
  return props;
}

const settle = () => act(async () => {});
const tabs = () => screen.getAllByRole("tab");
const byId = (id: string) => document.getElementById(id)!;
const commandsSent = () => mockedInvoke.mock.calls.filter(([cmd]) => cmd !== "gc_browser_sync");

describe("the tab bar", () => {
  it("shows a spinning placeholder named after the geocaching website while there is no tab", () => {
    show({ tabs: [], activeTabId: null });
    expect(tabs()).toHaveLength(1);
    expect(tabs()[0].textContent).toBe("Geocaching.com");
    expect(tabs()[0].getAttribute("aria-selected")).toBe("true");
    expect(tabs()[0].querySelector("svg")!.classList.contains("spin")).toBe(true);
  });

  it.each<[string, Partial<TabSummary>, string, string, string]>([
    ["its title", { title: "GC1A2B Ein Cache" }, "GC1A2B Ein Cache", "GC1A2B Ein Cache", "lucide-globe"],
    ["its host without a title", { title: "", url: "https://Project-GC.com/Tools/VGPS" }, "project-gc.com", "https://Project-GC.com/Tools/VGPS", "lucide-chart-column"],
    ["a Project-GC page below the domain", { url: "https://www.project-gc.com/" }, "Seite 1", "Seite 1", "lucide-chart-column"],
    ["a host that only ends in the same letters", { url: "https://notproject-gc.com/" }, "Seite 1", "Seite 1", "lucide-globe"],
    ["\"Tab\" without title and readable address", { title: "", url: "kaputt" }, "Tab", "kaputt", "lucide-globe"],
    ["a spinner while it loads", { loading: true, url: "https://project-gc.com/" }, "Seite 1", "Seite 1", "spin"],
  ])("labels a tab with %s", (_name, over, label, tooltip, iconClass) => {
    show({ tabs: [tab(1, over)] });
    const item = tabs()[0];
    expect(item.textContent).toBe(label);
    expect(item.title).toBe(tooltip);
    expect(item.querySelector("svg")!.classList.contains(iconClass)).toBe(true);
  });

  it("marks the active tab selected, else the first, and selects a tab by its click", () => {
    const props = show({ tabs: [tab(1), tab(2), tab(3)], activeTabId: 2 });
    expect(tabs().map((t) => t.getAttribute("aria-selected"))).toEqual(["false", "true", "false"]);
    fireEvent.click(tabs()[2]);
    expect(props.onSelectTab).toHaveBeenCalledWith(3);
    cleanup();
    show({ tabs: [tab(1), tab(2)], activeTabId: 99 });
    expect(tabs().map((t) => t.getAttribute("aria-selected"))).toEqual(["true", "false"]);
  });

  it("keeps the last tab: no close button and no middle-click close with one tab", () => {
    const props = show({ tabs: [tab(1)] });
    expect(screen.queryByRole("button", { name: "Tab schließen" })).toBeNull();
    fireEvent(tabs()[0], new MouseEvent("auxclick", { bubbles: true, button: 1 }));
    expect(props.onCloseTab).not.toHaveBeenCalled();
  });

  it("closes a tab of several by its close button without selecting it, and by the middle button", () => {
    const props = show({ tabs: [tab(1), tab(2)], activeTabId: 1 });
    const second = tabs()[1];
    fireEvent.click(within(second).getByRole("button", { name: "Tab schließen" }));
    expect(props.onCloseTab).toHaveBeenCalledWith(2);
    expect(props.onSelectTab).not.toHaveBeenCalled();
    fireEvent(tabs()[0], new MouseEvent("auxclick", { bubbles: true, button: 1 }));
    fireEvent(tabs()[0], new MouseEvent("auxclick", { bubbles: true, button: 2 }));
    expect(vi.mocked(props.onCloseTab).mock.calls).toEqual([[2], [1]]);
    expect(props.onSelectTab).not.toHaveBeenCalled();
  });

  it("selects a tab from the keyboard", () => {
    const props = show({ tabs: [tab(1), tab(2)], activeTabId: 1 });
    fireEvent.keyDown(tabs()[1], { key: "Enter" });
    fireEvent.keyDown(tabs()[1], { key: " " });
    fireEvent.keyDown(tabs()[1], { key: "a" });
    expect(vi.mocked(props.onSelectTab).mock.calls).toEqual([[2], [2]]);
  });

  it("opens a new tab by its \"+\" button", () => {
    const props = show();
    fireEvent.click(screen.getByRole("button", { name: "Neuer Tab" }));
    expect(props.onNewTab).toHaveBeenCalledTimes(1);
  });
});

describe("the toolbar", () => {
  it("steps back, forward and reloads, ignoring a step the page cannot take", async () => {
    const noStep = () => {
      throw "Kein aktiver Tab";
    };
    answer({ gc_browser_go_back: noStep, gc_browser_go_forward: noStep, gc_browser_reload: noStep });
    const props = show();
    for (const name of ["Zurück", "Vorwärts", "Neu laden"]) fireEvent.click(screen.getByRole("button", { name }));
    await settle();
    expect(commandsSent().map(([cmd]) => cmd)).toEqual(["gc_browser_go_back", "gc_browser_go_forward", "gc_browser_reload"]);
    expect(props.onErrorNotice).not.toHaveBeenCalled();
  });

  it("spins the reload icon while the active tab loads", () => {
    show({ tabs: [tab(1), tab(2, { loading: true })], activeTabId: 2 });
    expect(byId("browser-reload-btn").querySelector("svg")!.classList.contains("spin")).toBe(true);
    cleanup();
    show({ tabs: [tab(1), tab(2, { loading: true })], activeTabId: 1 });
    expect(byId("browser-reload-btn").querySelector("svg")!.classList.contains("spin")).toBe(false);
  });

  it.each<[string, TabSummary[], boolean, boolean]>([
    ["a geocaching page", [tab(1, { url: "https://www.geocaching.com/geocache/GC1" })], true, false],
    ["the bare domain in capitals", [tab(1, { url: "HTTPS://GEOCACHING.COM/" })], true, false],
    ["a Project-GC page", [tab(1, { url: "https://project-gc.com/Tools" })], false, true],
    ["another site", [tab(1, { url: "https://coord.info/GC1" })], false, false],
    ["a host that only ends in the same letters", [tab(1, { url: "https://mygeocaching.com/" })], false, false],
    ["an unreadable address", [tab(1, { url: "::" })], false, false],
    ["no tab yet (the start page)", [], true, false],
  ])("marks the site button of the active tab's site: %s", (_name, list, geocaching, projectGc) => {
    show({ tabs: list, activeTabId: list[0]?.id ?? null });
    expect(byId("browser-site-geocaching").classList.contains("is-active")).toBe(geocaching);
    expect(byId("browser-site-project-gc").classList.contains("is-active")).toBe(projectGc);
  });

  it("names the sites, shows their start pages as tooltips and opens them, reporting a failure", async () => {
    answer({
      gc_browser_open_preset: (args) => {
        if (args?.site === "project-gc") throw "Tab-Sperre fehlgeschlagen";
        return null;
      },
    });
    const props = show();
    const geocaching = screen.getByRole("button", { name: "Geocaching.com" });
    const projectGc = screen.getByRole("button", { name: "Project-GC" });
    expect([geocaching.title, projectGc.title]).toEqual(["https://www.geocaching.com/", "https://project-gc.com/"]);
    fireEvent.click(geocaching);
    fireEvent.click(projectGc);
    await settle();
    expect(commandsSent()).toEqual([["gc_browser_open_preset", { site: "geocaching" }], ["gc_browser_open_preset", { site: "project-gc" }]]);
    expect(vi.mocked(props.onErrorNotice).mock.calls).toEqual([["Tab-Sperre fehlgeschlagen"]]);
  });

  const listing = { hasGpxDownload: true, quickAddKind: "cache" as const, gcCode: "GC1A2B" };
  it.each<[string, Partial<BrowserPanelProps>, boolean, string]>([
    ["no collection", { activeDbName: null, tabs: [tab(1, listing)] }, false, "Bitte zuerst eine Datenbank öffnen oder anlegen."],
    ["a page without GPX download", {}, false, "Nur aktiv auf einem Cache-Listing oder einer Liste mit GPX-Download."],
    ["no tab yet", { tabs: [], activeTabId: null }, false, "Nur aktiv auf einem Cache-Listing oder einer Liste mit GPX-Download."],
    ["a listing", { tabs: [tab(1, listing)] }, true, "GC1A2B direkt als GPX in „Meine“ importieren"],
    ["a listing without its code", { tabs: [tab(1, { ...listing, gcCode: null })] }, true, "Cache direkt als GPX in „Meine“ importieren"],
    ["a list", { tabs: [tab(1, { ...listing, quickAddKind: "list" })] }, true, "Geöffnete Liste als GPX in „Meine“ importieren (nach Rückfrage)"],
    ["a listing while a download runs", { tabs: [tab(1, listing)], progress: { stage: "downloading", fileName: "a.gpx" } }, false, "GC1A2B direkt als GPX in „Meine“ importieren"],
    ["the active one of two tabs", { tabs: [tab(1, listing), tab(2)], activeTabId: 2 }, false, "Nur aktiv auf einem Cache-Listing oder einer Liste mit GPX-Download."],
  ])("offers quick add by its state: %s", (_name, over, enabled, tooltip) => {
    const props = show(over);
    const button = screen.getByRole("button", { name: "Zur Datenbank hinzufügen" });
    expect(button.hasAttribute("disabled")).toBe(!enabled);
    expect(byId("browser-quick-add-btn").parentElement!.title).toBe(tooltip);
    fireEvent.click(button);
    expect(props.onQuickAdd).toHaveBeenCalledTimes(enabled ? 1 : 0);
  });
});

describe("the status area", () => {
  it.each<[string, Partial<BrowserPanelProps>, string | null]>([
    ["a download", { progress: { stage: "downloading", fileName: "liste.zip" } }, "Lade „liste.zip“ herunter..."],
    ["an extraction", { progress: { stage: "extracting", fileName: "liste.zip" } }, "Entpacke „liste.zip“..."],
    ["an import, before the quick-add pill", { progress: { stage: "importing", fileName: "" }, quickAddSuccess: "GC1 zu „Meine“ hinzugefügt" }, "Importiere GPX-Dateien..."],
    ["the quick-add pill", { quickAddSuccess: "GC1 zu „Meine“ hinzugefügt" }, "GC1 zu „Meine“ hinzugefügt"],
    ["nothing", {}, null],
  ])("shows %s", (_name, over, pill) => {
    show(over);
    const spacer = document.querySelector(".browser-toolbar-spacer")!;
    expect(spacer.querySelector(".browser-pill")?.textContent ?? null).toBe(pill);
  });

  it.each<[string, string | null, string, string, boolean]>([
    ["with a collection", "Meine", "Nur GPX / ZIP / CSV", "Nur GPX-, ZIP- und CSV-Downloads sind erlaubt. GPX/ZIP können importiert und Project-GC-CSV-Dateien nach Rückfrage mit „Meine“ abgeglichen werden.", false],
    ["without a collection", null, "Keine DB aktiv", "Wähle oder erstelle oben eine Datenbank, um heruntergeladene GPX-Dateien direkt zu importieren.", true],
  ])("shows the download policy %s", (_name, activeDbName, text, tooltip, warning) => {
    show({ activeDbName });
    const badge = byId("browser-policy-badge");
    expect([badge.textContent, badge.title, badge.classList.contains("is-warning")]).toEqual([text, tooltip, warning]);
  });

  it.each<[string, Partial<BrowserPanelProps>, boolean]>([
    ["idle", { quickAddSuccess: "fertig" }, false],
    ["a download", { progress: { stage: "downloading", fileName: "a.gpx" } }, true],
    ["a pocket-query import", { pqImportStatus: pqStatus("opening") }, true],
    ["a finished status left behind", { labsImportStatus: { ...labsStatus("scraping"), active: false } }, false],
  ])("runs the progress bar under the toolbar: %s", (_name, over, running) => {
    show(over);
    expect(document.querySelector(".browser-progress-bar")!.classList.contains("is-running")).toBe(running);
  });
});

function pqStatus(stage: string, over: Partial<PqImportStatus> = {}): PqImportStatus {
  return { active: true, stage, currentPqIndex: 2, totalPqs: 5, currentPqName: "Umgebung", error: null, summary: null, ...over };
}
function labsStatus(stage: string, over: Partial<LabsImportStatus> = {}): LabsImportStatus {
  return { active: true, stage, pagesVisited: 0, scrapedCount: 0, importedCount: 0, skippedCount: 0, error: null, ...over };
}
function pgcStatus(stage: string, over: Partial<PgcImportStatus> = {}): PgcImportStatus {
  return { active: true, stage, listName: "SRVN_Meine", currentBatch: 2, totalBatches: 3, importedCodes: 1000, totalCodes: 2500, error: null, ...over };
}

describe("the import banners", () => {
  it.each<[string, Partial<BrowserPanelProps>, string, boolean]>([
    ["pq waiting_login", { pqImportStatus: pqStatus("waiting_login") }, "Pocket Queries: Bitte bei Geocaching.com anmelden – der Download startet danach automatisch.", true],
    ["pq opening_tab", { pqImportStatus: pqStatus("opening_tab") }, "Pocket Queries: Öffne „Zum Herunterladen bereit“-Tab…", false],
    ["pq downloading", { pqImportStatus: pqStatus("downloading") }, "Pocket Queries: Lade PQ 2 / 5 („Umgebung“)…", false],
    ["pq importing", { pqImportStatus: pqStatus("importing", { currentPqIndex: 1200, totalPqs: 1500 }) }, "Pocket Queries: Importiere 1.200 / 1.500 PQs und führe Housekeeping aus…", false],
    ["pq any other stage", { pqImportStatus: pqStatus("opening") }, "Pocket Queries: Öffne Geocaching.com Pocket Queries…", false],
    ["labs waiting_login", { labsImportStatus: labsStatus("waiting_login") }, "Gefundene Labs laden: Bitte bei Geocaching.com anmelden – der Import läuft danach automatisch weiter.", true],
    ["labs loading_labs", { labsImportStatus: labsStatus("loading_labs") }, "Gefundene Labs laden: Öffne Adventure-Lab-Logs…", false],
    ["labs configuring_page_size", { labsImportStatus: labsStatus("configuring_page_size") }, "Gefundene Labs laden: Stelle maximale Einträge pro Seite ein…", false],
    ["labs scraping a page", { labsImportStatus: labsStatus("scraping", { pagesVisited: 12, scrapedCount: 12345 }) }, "Gefundene Labs laden: Seite 12 verarbeitet (12.345 Lab-Stationen gefunden)…", false],
    ["labs scraping before the first page", { labsImportStatus: labsStatus("scraping", { scrapedCount: 3 }) }, "Gefundene Labs laden: Lese Adventure-Lab-Einträge aus…", false],
    ["labs saving", { labsImportStatus: labsStatus("saving", { scrapedCount: 5000 }) }, "Gefundene Labs laden: Speichere 5.000 Lab-Stationen in der Datenbank…", false],
    ["labs any other stage", { labsImportStatus: labsStatus("opening") }, "Gefundene Labs laden: Öffne Geocaching.com und lese die Benutzerkennung…", false],
    ["pgc waiting_login", { pgcImportStatus: pgcStatus("waiting_login") }, "Project-GC-Import „SRVN_Meine“: Bitte bei Project-GC einloggen – der Import startet danach automatisch.", true],
    ["pgc creating", { pgcImportStatus: pgcStatus("creating") }, "Erstelle Project-GC-Liste „SRVN_Meine“ (Paket 2 / 3, gesamt 2.500 Caches)…", false],
    ["pgc adding", { pgcImportStatus: pgcStatus("adding") }, "Füge Caches zu „SRVN_Meine“ hinzu (Paket 2 / 3 – 1.000 / 2.500)…", false],
    ["pgc any other stage", { pgcImportStatus: pgcStatus("opening") }, "Project-GC-Import „SRVN_Meine“: Öffne Project-GC…", false],
  ])("says %s", (_name, over, text, waiting) => {
    show(over);
    const banner = document.querySelector(".browser-banner")!;
    expect(banner.textContent).toBe(`${text}Abbrechen`);
    expect(banner.classList.contains(waiting ? "is-warning" : "is-info")).toBe(true);
    expect(banner.querySelector("svg")!.classList.contains("spin")).toBe(!waiting);
  });

  it("groups the counts in English the English way", () => {
    show({ labsImportStatus: labsStatus("scraping", { pagesVisited: 3, scrapedCount: 12345 }) }, "en");
    expect(document.querySelector(".browser-banner-text")!.textContent).toBe("Loading found Labs: Page 3 processed (12,345 Lab stages found)…");
  });

  it("stacks pocket queries, labs and Project-GC in that order, each cancelled by its own button, and none for a finished run", () => {
    const props = show({ pgcImportStatus: pgcStatus("adding"), labsImportStatus: labsStatus("saving"), pqImportStatus: pqStatus("downloading") });
    const banners = [...document.querySelectorAll(".browser-banner")];
    expect(banners.map((b) => b.id)).toEqual(["browser-pq-banner", "browser-labs-banner", "browser-pgc-banner"]);
    banners.forEach((b) => fireEvent.click(within(b as HTMLElement).getByRole("button", { name: "Abbrechen" })));
    for (const cancel of [props.onCancelPqImport, props.onCancelLabsImport, props.onCancelPgcImport]) expect(cancel).toHaveBeenCalledTimes(1);
    cleanup();
    show({ pqImportStatus: { ...pqStatus("downloading"), active: false } });
    expect(document.querySelector(".browser-banner")).toBeNull();
  });
});

describe("the notice and the viewport", () => {
  it.each(["info", "warning", "error"] as const)("shows a notice of kind %s until its close button clears it", (kind) => {
    const props = show({ notice: { id: 1, kind, text: "Download von „a.exe“ blockiert" } });
    const notice = byId("browser-notice");
    expect(notice.className).toBe(`browser-notice is-${kind}`);
    expect(notice.textContent).toBe("Download von „a.exe“ blockiert");
    fireEvent.click(within(notice).getByRole("button", { name: "Schließen" }));
    expect(props.onDismissNotice).toHaveBeenCalledTimes(1);
  });

  it.each([
    [false, "Webseite wird geladen..."],
    [true, "Browser-Ansicht vorübergehend ausgeblendet"],
  ])("says under the tab view, with an overlay open %s: %s", (overlayOpen, text) => {
    show({ overlayOpen });
    expect(byId("browser-viewport").textContent).toBe(text);
  });
});
