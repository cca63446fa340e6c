import { describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { readFileSync } from "node:fs";
import { uiTexts } from "../i18n/uiTexts";
import { deferred, emitHostEvent, fakeAdapter, host, resetHost } from "../test/fakeHost";
import { AboutDialog } from "./AboutDialog";
import { changelogFor, changelogKindOf, parseChangelog, parsedChangelogs, tokenizeInline } from "./changelog";
import { licensesOf, licenseTexts, openSourceCredits } from "./credits";
import { builtInVersion } from "../domain/productInfo";
import { formatMegabytes, updateProgressLabel } from "../update/updateProgress";

vi.mock("../host/adapter", async () => (await import("../test/fakeHost")).fakeAdapter);

const de = uiTexts.de;

describe("parseChangelog", () => {
  it.each([
    ["## [1.2.0] – 2026-01-02", "1.2.0", "2026-01-02"],
    ["## 1.2.0", "1.2.0", null],
    ["## [1.2.0]", "1.2.0", null],
    ["## 1.2.0 - 2026-01-02", "1.2.0", "2026-01-02"],
    ["## v2 — heute", "v2", "heute"],
  ])("%j gives version %s and date %s", (line, version, date) => {
    expect(parseChangelog(`${line}\n- x`)).toEqual([{ version, date, sections: [{ title: "", kind: "other", items: ["x"] }] }]);
  });

  it("skips what fits no pattern and what stands before the first release; sub-items join the list", () => {
    const text = "# Changelog\r\nIntro **Sorvane**.\n- vor der Version\n### Neu\n\n## [1.0] – 2026-01-01\r\n- ohne Abschnitt\n### Neu\n-   eins  \n  - unter\n#### tiefer\nAbsatz\n* zwei\n### Behoben\n- drei";
    expect(parseChangelog(text)).toEqual([
      {
        version: "1.0",
        date: "2026-01-01",
        sections: [
          { title: "", kind: "other", items: ["ohne Abschnitt"] },
          { title: "Neu", kind: "added", items: ["eins", "unter", "zwei"] },
          { title: "Behoben", kind: "fixed", items: ["drei"] },
        ],
      },
    ]);
  });

  it.each(["de", "en"] as const)("the %s changelog parses into releases that each have a version and items, the newest this build's", (lang) => {
    const releases = parsedChangelogs[lang];
    expect(releases[0].version).toBe(builtInVersion);
    expect(releases[0].version).toBe(JSON.parse(readFileSync("package.json", "utf8")).version);
    for (const r of releases) {
      expect(r.version).not.toBe("");
      expect(r.sections.flatMap((s) => s.items).length).toBeGreaterThan(0);
      expect(r.sections.every((s) => s.kind !== "other")).toBe(true);
    }
    expect(changelogFor("fr")).toBe(parsedChangelogs.de);
  });
});

describe("the newest release", () => {
  const items = (lang: "de" | "en") => parsedChangelogs[lang][0].sections.flatMap((s) => s.items).join("\n");
  // What this version holds, each in both languages; nothing is announced as still to come.
  it.each([
    ["Statistik", "Statistics"],
    ["Tourplaner", "tour planner"],
    ["Mystery-Rechner", "mystery calculator"],
    ["Hygiene-Analyse", "hygiene analysis"],
    ["Makro-Editor", "macro editor"],
    ["Cache-Funktionen", "cache functions"],
    ["kopieren oder verschieben", "copied or moved"],
    ["Cache-Editor", "cache editor"],
    ["Exporte", "Exports"],
    ["Field Notes", "field notes"],
  ])("names %s / %s", (de, en) => {
    expect(items("de")).toContain(de);
    expect(items("en")).toContain(en);
  });

  it("says what macros do now, and has as many items in each section in both languages", () => {
    expect(items("de")).not.toMatch(/laufen werden/);
    expect(items("en")).not.toMatch(/will run/);
    const counts = (lang: "de" | "en") => parsedChangelogs[lang][0].sections.map((s) => [s.kind, s.items.length]);
    expect(counts("en")).toEqual(counts("de"));
  });
});

describe("changelogKindOf", () => {
  it.each([
    ["Neuigkeiten", "added"],
    [" Added ", "added"],
    ["Hinzugefügt", "added"],
    ["Verbessert", "changed"],
    ["GEÄNDERT", "changed"],
    ["Improved", "changed"],
    ["Changed", "changed"],
    ["Behoben", "fixed"],
    ["Bugfixes", "fixed"],
    ["Fixed", "fixed"],
    ["Sonstiges", "other"],
    ["", "other"],
  ])("%j is %s", (title, kind) => {
    expect(changelogKindOf(title)).toBe(kind);
  });
});

describe("tokenizeInline", () => {
  it.each([
    ["**Neu**: `user_flag` und *Filter*", [["bold", "Neu"], ["text", ": "], ["code", "user_flag"], ["text", " und "], ["italic", "Filter"]]],
    ["**a *b* c**", [["text", "*"], ["italic", "a "], ["text", "b"], ["italic", " c"], ["text", "*"]]],
    ["[Link](https://x.example) <b>", [["text", "[Link](https://x.example) <b>"]]],
    ["`*kein*` Stern", [["code", "*kein*"], ["text", " Stern"]]],
    ["offen * und ` allein", [["text", "offen * und ` allein"]]],
  ])("%j", (item, expected) => {
    expect(tokenizeInline(item).map((t) => [t.type, t.value])).toEqual(expected);
  });
});

describe("update progress", () => {
  it.each([
    [{ stage: "downloading", downloaded: 0, total: null, percent: null }, "Lade Update herunter..."],
    [{ stage: "downloading", downloaded: 5242880, total: null, percent: null }, "Lade Update herunter... (5.0 MB)"],
    [{ stage: "downloading", downloaded: 5242880, total: 10485760, percent: 50 }, "Lade Update herunter... 50% (5.0 MB / 10.0 MB)"],
    [{ stage: "downloading", downloaded: 5242880, total: 10485760, percent: null }, "Lade Update herunter... 0% (5.0 MB / 10.0 MB)"],
    [{ stage: "downloading", downloaded: 7, total: 0, percent: null }, "Lade Update herunter... (0.0 MB)"],
    [{ stage: "launching", downloaded: 5, total: 10, percent: 50 }, "Starte Setup und schließe App..."],
  ] as const)("%j reads %s", (p, text) => {
    expect(updateProgressLabel(p, de)).toBe(text);
  });
  it("writes megabytes with a point", () => expect(formatMegabytes(1572864)).toBe("1.5 MB"));
});

describe("credits", () => {
  const pkg = JSON.parse(readFileSync("package.json", "utf8"));
  const lock = JSON.parse(readFileSync("package-lock.json", "utf8"));
  it.each([...Object.keys(pkg.dependencies), "scheduler"])("%s has a row with the lock file's licence", (name) => {
    const row = openSourceCredits.find((r) => r.packages?.includes(name));
    expect(row, name).toBeDefined();
    expect(row!.license).toBe(lock.packages[`node_modules/${name}`].license);
  });

  it("names only licences that have a text, and every text is named", () => {
    const named = new Set(openSourceCredits.flatMap(licensesOf));
    expect([...named].sort()).toEqual(licenseTexts.map((l) => l.license).sort());
    for (const l of licenseTexts) expect(l.text.trim().length).toBeGreaterThan(40);
    for (const id of ["mit", "bsd-2-clause", "isc", "bsd-3-clause"]) {
      expect(licenseTexts.find((l) => l.id === id)!.text).not.toMatch(/^Copyright/);
    }
  });

  it("gives every row a copyright line and an address, and leaves out the build tools", () => {
    for (const r of openSourceCredits) {
      expect(r.copyright, r.name).not.toBe("");
      expect(r.url, r.name).toMatch(/^https:\/\//);
    }
    const names = openSourceCredits.map((r) => r.name.toLowerCase()).join(" ");
    for (const tool of ["vite", "typescript", "vitest", "googletest", "benchmark", "rhai"]) expect(names).not.toContain(tool);
  });
});

describe("AboutDialog", () => {
  const result = (extra: object = {}) => ({ currentVersion: "0.4.20-alpha", latestVersion: "0.5.0", updateAvailable: true, downloadUrl: "https://x.example/setup", canAutoInstall: true, ...extra });
  function Harness({ open = true, onClose = () => undefined }: { open?: boolean; onClose?: () => void }) {
    return open ? <AboutDialog onClose={onClose} /> : null;
  }
  const el = (id: string) => document.getElementById(id);
  const status = () => el("about-update-status");

  it("shows the shell's version, and keeps the built-in one when the query fails", async () => {
    resetHost({});
    fakeAdapter.getVersion.mockResolvedValueOnce("0.4.21-test");
    const { rerender } = render(<Harness />);
    await waitFor(() => expect(el("about-version")!.textContent).toBe("0.4.21-test"));
    rerender(<Harness open={false} />);
    fakeAdapter.getVersion.mockRejectedValueOnce("kaputt");
    rerender(<Harness />);
    await act(async () => undefined);
    expect(el("about-version")!.textContent).toBe("0.4.21-test");
  });

  it("checks: checking, then the placeholder error in the red box, and again at once", async () => {
    const pending = deferred<never>();
    resetHost({ check_for_updates: () => pending.promise });
    render(<Harness />);
    fireEvent.click(el("about-check")!);
    expect(el("about-check")!.textContent).toBe("Suche nach Updates...");
    expect(status()).toBeNull();
    fireEvent.click(el("about-check")!);
    expect(host.calls.filter((c) => c === "check_for_updates")).toHaveLength(1);
    await act(async () => pending.reject("Diese Funktion ist noch nicht verfügbar."));
    expect(status()!.getAttribute("role")).toBe("alert");
    expect(status()!.textContent).toBe("Diese Funktion ist noch nicht verfügbar.");
    host.handlers.check_for_updates = () => result({ updateAvailable: false, latestVersion: "0.4.20-alpha" });
    fireEvent.click(el("about-check")!);
    await waitFor(() => expect(status()!.textContent).toBe("Du verwendest die aktuelle Version (0.4.20-alpha)."));
  });

  it("offers the link instead of the installation when the result cannot install itself, and a refused link changes nothing", async () => {
    resetHost({
      check_for_updates: () => result({ canAutoInstall: false, downloadUrl: "file:///etc/passwd" }),
      "opener|open_url": () => {
        throw "Diese Adresse kann nicht geöffnet werden: file:///etc/passwd";
      },
    });
    render(<Harness />);
    fireEvent.click(el("about-check")!);
    await waitFor(() => expect(status()!.textContent).toContain("Version 0.5.0 ist verfügbar."));
    expect(el("about-install")).toBeNull();
    fireEvent.click(status()!.querySelector(".update-link-btn")!);
    await act(async () => undefined);
    expect(fakeAdapter.openUrl).toHaveBeenCalledWith("file:///etc/passwd");
    expect(status()!.textContent).toContain("Version 0.5.0 ist verfügbar.");
    expect(el("about-dialog")!.getAttribute("data-page")).toBe("main");
  });

  it("locks the dialog while installing, shows progress, and a failure ends the installing state", async () => {
    const install = deferred<never>();
    let closed = 0;
    resetHost({ check_for_updates: () => result(), download_and_install_update: () => install.promise });
    render(<Harness onClose={() => closed++} />);
    fireEvent.click(el("about-check")!);
    await waitFor(() => expect(el("about-install")).not.toBeNull());
    fireEvent.click(el("about-install")!);
    expect(el("about-progress-label")!.textContent).toBe("Lade Update herunter...");
    act(() => emitHostEvent("update-download-progress", { stage: "downloading", downloaded: 5242880, total: 10485760, percent: 50 }));
    expect(el("about-progress-label")!.textContent).toBe("Lade Update herunter... 50% (5.0 MB / 10.0 MB)");
    for (const id of ["about-close", "about-ok", "about-check", "about-changelog", "about-licenses"]) expect((el(id) as HTMLButtonElement).disabled, id).toBe(true);
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.mouseDown(el("about-backdrop")!);
    expect(closed).toBe(0);
    await act(async () => install.reject("Update-Download fehlgeschlagen: Zeitüberschreitung"));
    expect(status()!.textContent).toBe("Update-Download fehlgeschlagen: Zeitüberschreitung");
    expect((el("about-ok") as HTMLButtonElement).disabled).toBe(false);
  });

  it("Escape returns from a page, a second one closes; reopening resets status and page", async () => {
    let closed = 0;
    resetHost({ check_for_updates: () => { throw "Versionsprüfung fehlgeschlagen: offline"; } });
    const { rerender } = render(<Harness onClose={() => closed++} />);
    fireEvent.click(el("about-check")!);
    await waitFor(() => expect(status()).not.toBeNull());
    fireEvent.click(el("about-licenses")!);
    expect(el("about-dialog")!.className).toContain("about-modal-changelog");
    expect(screen.getByText("Unicode License Agreement – Data Files and Software (2016)")).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(el("about-dialog")!.getAttribute("data-page")).toBe("main");
    fireEvent.click(el("about-changelog")!);
    // The page shows the changelog file itself: each item's text with its markup drawn.
    const newest = parsedChangelogs.de[0];
    expect(document.querySelector(".changelog-version-badge")!.textContent).toBe(`v${newest.version}`);
    expect(document.querySelector(".changelog-section-title.kind-added")!.textContent).toBe(newest.sections[0].title);
    const plain = (item: string) => tokenizeInline(item).map((tok) => tok.value).join("");
    const shown = [...document.querySelector(".changelog-release")!.querySelectorAll(".changelog-item")].map((li) => li.textContent);
    expect(shown).toEqual(newest.sections.flatMap((s) => s.items.map(plain)));
    fireEvent.click(el("about-page-close")!);
    expect(closed).toBe(1);
    fireEvent.keyDown(window, { key: "Escape" });
    expect([closed, el("about-dialog")!.getAttribute("data-page")]).toEqual([1, "main"]);
    rerender(<Harness open={false} onClose={() => closed++} />);
    rerender(<Harness onClose={() => closed++} />);
    expect(el("about-dialog")!.getAttribute("data-page")).toBe("main");
    expect(status()).toBeNull();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(closed).toBe(2);
  });
});
