import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { deferred, host, resetHost } from "../test/fakeHost";
import { uiTexts, type UiLanguage } from "../i18n/uiTexts";
import { TextsProvider } from "../ui/context/TextsProvider";
import type { DatabaseEntry, DbStatus } from "../domain/dbStatus";
import { PqHousekeepingDialog } from "./PqHousekeepingDialog";
import { DEFAULT_PQ_SETTINGS, moveTarget, pqFormError, settingsFromStored, startedSettings, type PqHousekeepingSettings } from "./pqSettings";

vi.mock("../host/adapter", async () => (await import("../test/fakeHost")).fakeAdapter);

const de = uiTexts.de;
const ACTIVE = "/data/harz.db";
const db = (path: string, exists = true): DatabaseEntry => ({ name: path.split("/").pop()!.replace(/\.db$/, ""), path, exists, isManaged: true, sizeBytes: 0 });
const dbStatus = (recent: DatabaseEntry[] = [db(ACTIVE), db("/data/archiv.db")], activePath: string | null = ACTIVE): DbStatus => ({
  databasesDir: "/data",
  activePath,
  activeName: activePath === null ? null : "harz",
  cacheCount: 0,
  waypointCount: 0,
  logCount: 0,
  recentDatabases: recent,
});
const settings = (patch: Partial<PqHousekeepingSettings> = {}): PqHousekeepingSettings => ({ ...DEFAULT_PQ_SETTINGS, ...patch });

afterEach(() => resetHost({}));

interface Show {
  stored?: () => unknown;
  status?: DbStatus;
  cacherName?: string;
  lang?: UiLanguage;
}

async function show({ stored = () => settings(), status = dbStatus(), cacherName = "", lang = "de" }: Show = {}) {
  resetHost({ get_pq_housekeeping_settings: stored });
  const onStart = vi.fn();
  const onClose = vi.fn();
  const ui = (dbName: string) => (
    <TextsProvider lang={lang}>
      <PqHousekeepingDialog dbName={dbName} dbStatus={status} cacherName={cacherName} onStart={onStart} onClose={onClose} />
    </TextsProvider>
  );
  const view = render(ui("harz"));
  await act(async () => undefined);
  return { onStart, onClose, switchTo: async (name: string) => {
    view.rerender(ui(name));
    await act(async () => undefined);
  } };
}

const box = (id: string) => screen.getByTestId(id) as HTMLInputElement;
const field = (id: string) => screen.getByTestId(id) as HTMLInputElement | HTMLSelectElement;
const type = (id: string, value: string) => fireEvent.change(field(id), { target: { value } });
const start = async () => {
  await act(async () => {
    fireEvent.click(screen.getByTestId("pq-start"));
  });
};
const shownError = () => screen.queryByTestId("pq-error")?.textContent ?? null;

describe("opening and loading", () => {
  it("shows the defaults while the stored record is read, with every input and the start locked", async () => {
    const pending = deferred<unknown>();
    resetHost({ get_pq_housekeeping_settings: () => pending.promise });
    render(<PqHousekeepingDialog dbName="harz" dbStatus={dbStatus()} cacherName="" onStart={() => {}} onClose={() => {}} />);
    expect(screen.getByTestId("pq-start")).toHaveProperty("disabled", true);
    for (const id of ["pq-include", "pq-exclude", "pq-move-found", "pq-delete-found", "pq-archive-missing", "pq-mark-missing", "pq-skip-own-import", "pq-exclude-own"]) {
      expect(box(id).disabled).toBe(true);
    }
    expect(box("pq-include").value).toBe("");
    expect([box("pq-archive-missing"), box("pq-move-found"), box("pq-delete-found")].map((b) => b.checked)).toEqual([false, false, false]);
    await act(async () => pending.resolve(settings({ nameInclude: "Harz" })));
    expect(screen.getByTestId("pq-start")).toHaveProperty("disabled", false);
    expect(box("pq-include").value).toBe("Harz");
  });

  it("reads the record of each collection: again when the collection changes, the defaults when reading fails", async () => {
    let answer: () => unknown = () => settings({ nameInclude: "Harz", archiveMissing: true, markMissing: true, markUserField: 3, markValue: "weg" });
    const { switchTo } = await show({ stored: () => answer() });
    expect(box("pq-include").value).toBe("Harz");
    expect(box("pq-archive-missing").checked).toBe(true);
    expect(field("pq-mark-field").value).toBe("3");
    expect(field("pq-mark-value").value).toBe("weg");

    answer = () => settings({ nameExclude: "Alt" });
    await switchTo("urlaub");
    expect([box("pq-include").value, box("pq-exclude").value, box("pq-archive-missing").checked]).toEqual(["", "Alt", false]);

    answer = () => {
      throw "Keine aktive Datenbank geöffnet.";
    };
    await switchTo("dritte");
    expect([box("pq-exclude").value, box("pq-start").disabled]).toEqual(["", false]);
    expect(host.calls.filter((c) => c === "get_pq_housekeeping_settings")).toHaveLength(3);
  });

  it.each<[string, unknown, Partial<PqHousekeepingSettings>]>([
    ["delete and move both on: only delete", { deleteFound: true, moveFoundToDb: true, moveFoundTargetDb: "/data/a.db" }, { deleteFound: true, moveFoundToDb: false, moveFoundTargetDb: "/data/a.db" }],
    ["move alone", { moveFoundToDb: true }, { moveFoundToDb: true }],
    ["field 0", { markUserField: 0 }, { markUserField: 1 }],
    ["field 9", { markUserField: 9 }, { markUserField: 1 }],
    ["field 4", { markUserField: 4 }, { markUserField: 4 }],
    ["field not a number", { markUserField: "zwei" }, { markUserField: 1 }],
    ["texts missing or not texts", { nameInclude: 5, markValue: null }, { nameInclude: "", markValue: "" }],
    ["switches as booleans", { archiveMissing: 1, excludeOwnCaches: "ja", skipOwnCachesOnImport: 0 }, { archiveMissing: true, excludeOwnCaches: true, skipOwnCachesOnImport: false }],
    ["no record", null, {}],
    ["an array", [true], {}],
  ])("the stored record, %s", (_, stored, expected) => {
    expect(settingsFromStored(stored)).toStrictEqual(settings(expected));
  });
});

describe("found caches: delete and move", () => {
  it("turning one on turns the other off, and a move proposes the first other collection", async () => {
    await show({ stored: () => settings({ deleteFound: true, moveFoundToDb: true }) });
    expect([box("pq-delete-found").checked, box("pq-move-found").checked]).toEqual([true, false]);
    expect(screen.getByTestId("pq-delete-warning").textContent).toBe(de.pqDeleteFoundHint);

    fireEvent.click(box("pq-move-found"));
    expect([box("pq-delete-found").checked, box("pq-move-found").checked]).toEqual([false, true]);
    expect(field("pq-move-target").value).toBe("/data/archiv.db");
    expect(screen.queryByTestId("pq-delete-warning")).toBeNull();

    fireEvent.click(box("pq-delete-found"));
    expect([box("pq-delete-found").checked, box("pq-move-found").checked]).toEqual([true, false]);
    expect(screen.queryByTestId("pq-move-target")).toBeNull();
  });

  it("a file from the picker becomes the target and its own option, starting in the databases folder", async () => {
    await show({ stored: () => settings({ deleteFound: true }) });
    host.dialogAnswers.push("/mnt/usb/alt.sqlite");
    await act(async () => {
      fireEvent.click(box("pq-move-found"));
    });
    await act(async () => {
      fireEvent.click(screen.getByTestId("pq-move-browse"));
    });
    const { fakeAdapter } = await import("../test/fakeHost");
    expect(fakeAdapter.openDialog).toHaveBeenLastCalledWith({
      title: de.pqMoveFoundTargetLabel, defaultPath: "/data", multiple: false, filters: [{ name: "SQLite", extensions: ["db", "sqlite", "sqlite3"] }],
    });
    const select = field("pq-move-target") as HTMLSelectElement;
    expect(select.value).toBe("/mnt/usb/alt.sqlite");
    expect([...select.options].map((o) => o.textContent)).toEqual([de.pqMoveFoundSelectPlaceholder, "archiv (/data/archiv.db)", "/mnt/usb/alt.sqlite"]);
    expect(box("pq-delete-found").checked).toBe(false);

    // A cancelled picker changes nothing.
    await act(async () => {
      fireEvent.click(screen.getByTestId("pq-move-browse"));
    });
    expect(select.value).toBe("/mnt/usb/alt.sqlite");
  });

  it("without another collection says how to choose a file", async () => {
    await show({ status: dbStatus([db(ACTIVE)]) });
    fireEvent.click(box("pq-move-found"));
    expect(field("pq-move-target").value).toBe("");
    expect(screen.getByText(de.pqMoveFoundNoOtherDbs)).toBeTruthy();
  });
});

describe("the move's target", () => {
  const recent = [db(ACTIVE), db("/data/Harz.db"), db("/data/archiv.db"), db("/data/gone.db", false)];
  it("other collections are the present ones whose path is not exactly the active one", () => {
    // On this system Harz.db and harz.db are two files: the first stays a target of its own.
    expect(moveTarget(settings(), dbStatus(recent)).others.map((e) => e.path)).toEqual(["/data/Harz.db", "/data/archiv.db"]);
  });

  it.each<[string, Partial<PqHousekeepingSettings>, string | null, boolean]>([
    ["a known one, trimmed", { moveFoundTargetDb: " /data/Harz.db " }, "/data/Harz.db", false],
    ["a known one in other letter case is none", { moveFoundTargetDb: "/data/ARCHIV.db" }, null, false],
    ["a gone one", { moveFoundTargetDb: "/data/gone.db" }, null, true],
    ["a gone one in other letter case is not that one", { moveFoundTargetDb: "/data/GONE.db" }, null, false],
    ["a gone one while moving is off", { moveFoundToDb: false, moveFoundTargetDb: "/data/gone.db" }, null, false],
    ["an unknown file", { moveFoundTargetDb: "/mnt/x.db" }, null, false],
  ])("%s", (_, patch, known, missing) => {
    const m = moveTarget(settings({ moveFoundToDb: true, ...patch }), dbStatus(recent));
    expect([m.known?.path ?? null, m.missing]).toEqual([known, missing]);
  });

  it("a stored target that is gone is warned of and stays selectable as its own option", async () => {
    await show({ status: dbStatus(recent), stored: () => settings({ moveFoundToDb: true, moveFoundTargetDb: "/data/gone.db" }) });
    expect(screen.getByTestId("pq-move-missing").textContent).toBe(de.pqMoveFoundMissingWarning);
    const select = field("pq-move-target") as HTMLSelectElement;
    expect([select.value, [...select.options].at(-1)!.textContent]).toEqual(["/data/gone.db", "/data/gone.db"]);
    type("pq-move-target", "/data/archiv.db");
    expect(screen.queryByTestId("pq-move-missing")).toBeNull();
  });
});

describe("starting", () => {
  it.each<[string, Partial<PqHousekeepingSettings>, keyof typeof de | null]>([
    ["move without a target", { moveFoundToDb: true, moveFoundTargetDb: "  ", markMissing: true }, "pqMoveFoundTargetRequired"],
    ["move into the active collection", { moveFoundToDb: true, moveFoundTargetDb: ` ${ACTIVE} `, markMissing: true }, "pqMoveFoundSameDbError"],
    ["move into a path differing only in letter case", { moveFoundToDb: true, moveFoundTargetDb: "/data/Harz.db" }, null],
    ["mark with a blank text", { markMissing: true, markValue: "   " }, "pqMarkValueRequired"],
    ["a blank target while moving is off", { moveFoundTargetDb: "" }, null],
    ["a blank mark text while marking is off", { markValue: " " }, null],
  ])("%s", (_, patch, expected) => {
    expect(pqFormError(settings(patch), ACTIVE)).toBe(expected);
  });

  it("tells each reason in its turn and starts once none is left", async () => {
    const { onStart } = await show({ stored: () => settings({ moveFoundToDb: true, markMissing: true, markValue: "  " }) });
    type("pq-move-target", "");
    await start();
    expect(shownError()).toBe(de.pqMoveFoundTargetRequired);

    host.dialogAnswers.push(ACTIVE);
    await act(async () => {
      fireEvent.click(screen.getByTestId("pq-move-browse"));
    });
    expect(shownError()).toBeNull();
    await start();
    expect(shownError()).toBe(de.pqMoveFoundSameDbError);

    type("pq-move-target", "/data/archiv.db");
    await start();
    expect(shownError()).toBe(de.pqMarkValueRequired);
    type("pq-mark-value", " Nicht in PQ ");
    expect(shownError()).toBeNull();
    expect(onStart).not.toHaveBeenCalled();

    // Enter in a field starts too.
    await act(async () => {
      fireEvent.submit(field("pq-include").form!);
    });
    expect(onStart).toHaveBeenCalledWith(expect.objectContaining({ moveFoundTargetDb: "/data/archiv.db", markValue: "Nicht in PQ" }));
  });

  it("the mark error stays until the text changes or marking is turned off", async () => {
    await show({ stored: () => settings({ markMissing: true }) });
    await start();
    fireEvent.click(box("pq-archive-missing"));
    expect(shownError()).toBe(de.pqMarkValueRequired);
    fireEvent.click(box("pq-mark-missing"));
    expect(shownError()).toBeNull();
  });

  it("hands over the whole record with its texts trimmed", async () => {
    const { onStart } = await show({
      stored: () => settings({ nameInclude: " Harz, Nord ", nameExclude: " Alt ", markMissing: true, markUserField: 2, markValue: " weg ", moveFoundToDb: true, moveFoundTargetDb: " /data/archiv.db ", excludeOwnCaches: true }),
    });
    await start();
    expect(onStart.mock.calls[0][0]).toStrictEqual(
      settings({ nameInclude: "Harz, Nord", nameExclude: "Alt", markMissing: true, markUserField: 2, markValue: "weg", moveFoundToDb: true, moveFoundTargetDb: "/data/archiv.db", excludeOwnCaches: true }),
    );
  });

  it("the handed record has the back end's keys, in its order, with its defaults", () => {
    // The record the run reads and stores: every key, its type and its default as the back end declares them.
    const source = readFileSync(resolve(__dirname, "../../../src/db/pq_settings.cpp"), "utf8");
    const declared = [...source.matchAll(/field\("(\w+)", FieldType::(\w+), ([^)]*)\)/g)].map(([, key, kind, def]) => [key, kind, JSON.parse(def)]);
    const sent = startedSettings(DEFAULT_PQ_SETTINGS);
    const kindOf = (v: unknown) => (typeof v === "string" ? "String" : typeof v === "boolean" ? "Bool" : "U8");
    expect(Object.entries(sent).map(([key, value]) => [key, kindOf(value), value])).toEqual(declared);
  });

  it("closes by the cancel button, the close button and Escape", async () => {
    const { onClose } = await show();
    fireEvent.click(screen.getByRole("button", { name: de.cancel }));
    fireEvent.click(screen.getByRole("button", { name: de.close }));
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(3);
  });
});

describe("own caches", () => {
  it.each<[string, string, Partial<PqHousekeepingSettings>, boolean]>([
    ["a name, both on", "  Anna ", { skipOwnCachesOnImport: true, excludeOwnCaches: true }, false],
    ["no name, both off", "", {}, false],
    ["no name, skip on", "  ", { skipOwnCachesOnImport: true }, true],
    ["no name, exclude on", "", { excludeOwnCaches: true }, true],
  ])("%s", async (_, cacherName, stored, warned) => {
    await show({ cacherName, stored: () => settings(stored) });
    const name = cacherName.trim();
    expect(screen.getByTestId("pq-skip-own-hint").textContent).toBe(de.pqSkipOwnImportHint(name));
    expect(screen.getByTestId("pq-exclude-own-hint").textContent).toBe(de.pqExcludeOwnHint(name));
    expect(screen.queryByTestId("pq-no-cacher-warning") !== null).toBe(warned);
  });

  it("the hints name the cacher in both languages, and fall back to their general wording", () => {
    expect(de.pqExcludeOwnHint("Anna")).toBe("Eigene Caches von „Anna“ werden beim Verschieben, Löschen, Archivieren und Markieren übersprungen.");
    expect(de.pqSkipOwnImportHint("")).toBe("Eigene Caches in heruntergeladenen Pocket Queries werden nicht in die Datenbank importiert.");
    expect(uiTexts.en.pqExcludeOwnHint("Anna")).toContain("“Anna”");
    expect(uiTexts.en.pqSkipOwnImportHint("")).not.toContain("“");
  });
});

describe("the header", () => {
  it("names the collection in the subtitle and its badge, in the chosen language", async () => {
    await show({ lang: "en" });
    expect(screen.getByText(uiTexts.en.pqModalSubtitle("harz"))).toBeTruthy();
    expect(screen.getByTestId("pq-db-badge").textContent).toBe("harz");
    expect(screen.getByRole("dialog", { name: uiTexts.en.pqModalTitle })).toBeTruthy();
  });
});
