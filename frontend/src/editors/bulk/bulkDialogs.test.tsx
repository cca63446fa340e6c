import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { deferred, host, resetHost } from "../../test/fakeHost";
import { EMPTY_DB_STATUS, otherDatabases, type DbStatus } from "../../domain/dbStatus";
import type { BulkUpdateCachesRequest, TransferCachesRequest } from "../../domain/cacheActionTypes";
import { uiTexts } from "../../i18n/uiTexts";
import { BulkEditDialog } from "./BulkEditDialog";
import { TransferCachesDialog } from "./TransferCachesDialog";
import { buildBulkRequest, initialBulkChoices, type BulkEditChoices } from "./bulkEditModel";
import { initialBulkScope, initialTransferScope, transferScopeLists, type ScopeLists } from "./scopes";
import { TextsProvider } from "../../ui/context/TextsProvider";
import { buildTransferRequest, canSubmitTransfer, initialTransferChoices, newDatabasePreview, type TransferChoices } from "./transferModel";

vi.mock("../../host/adapter", async () => (await import("../../test/fakeHost")).fakeAdapter);

const t = uiTexts.de;
const lists = (selected: string[], filtered: string[], all: string[]): ScopeLists => ({ selected, filtered, all });
const click = async (id: string) => {
  await act(async () => {
    fireEvent.click(screen.getByTestId(id));
  });
};

describe("initial scopes", () => {
  it.each<[string, ScopeLists, boolean, string, string]>([
    ["three checked rows", lists(["A", "B", "C"], ["A"], ["A", "B", "C", "D"]), true, "selected", "selected"],
    ["a filter with hits", lists([], ["A"], ["A", "B"]), true, "filtered", "filtered"],
    ["a filter without hits", lists([], [], ["A", "B"]), true, "all", "all"],
    ["nothing checked, no filter", lists([], ["A", "B"], ["A", "B"]), false, "all", "all"],
    ["an empty database", lists([], [], []), false, "filtered", "all"],
  ])("%s: bulk %s, transfer %s", (_, l, filtered, bulk, transfer) => {
    expect(initialBulkScope(l, filtered)).toBe(bulk);
    expect(initialTransferScope(l, filtered)).toBe(transfer);
  });

  it.each<[string[] | null, string[]]>([
    [["GCROW"], ["GCROW"]],
    [[], ["A", "B"]],
    [null, ["A", "B"]],
  ])("override %j makes the selected scope %j", (override, selected) => {
    expect(transferScopeLists(override, lists(["A", "B"], [], [])).selected).toEqual(selected);
  });
});

describe("bulk request", () => {
  const choices = (patch: (c: BulkEditChoices) => void) => {
    const c = initialBulkChoices();
    patch(c);
    return buildBulkRequest(c, ["GC1", "GC2"]);
  };
  it.each<[string, (c: BulkEditChoices) => void, Partial<BulkUpdateCachesRequest>]>([
    ["nothing enabled still sends the initial values", () => undefined, { setUserData2: false, found: true, available: true, archived: false, userFlag: true, foundDate: null }],
    ["user data 2 enabled with an empty text clears it", (c) => (c.userData[1].enabled = true), { setUserData2: true, userData2: null }],
    ["user data 3 trimmed", (c) => (c.userData[2] = { enabled: true, text: " Tour 1 " }), { setUserData3: true, userData3: "Tour 1" }],
    ["a text whose flag is off is not sent", (c) => (c.userData[0] = { enabled: false, text: "x" }), { setUserData1: false, userData1: null }],
    ["status disabled", (c) => (c.status = { enabled: true, value: "disabled" }), { setStatus: true, available: false, archived: false }],
    ["status archived", (c) => (c.status = { enabled: true, value: "archived" }), { setStatus: true, available: false, archived: true }],
    ["found date set", (c) => (c.foundDate = { enabled: true, date: "2024-05-01" }), { setFoundDate: true, foundDate: "2024-05-01" }],
    ["found date enabled but empty removes it", (c) => (c.foundDate.enabled = true), { setFoundDate: true, foundDate: null }],
    ["unfound, unflagged", (c) => ((c.found = { enabled: true, value: "unfound" }), (c.userFlag = { enabled: true, value: "unflagged" })), { setFound: true, found: false, setUserFlag: true, userFlag: false }],
  ])("%s", (_, patch, expected) => {
    expect(choices(patch)).toMatchObject({ gcCodes: ["GC1", "GC2"], ...expected });
  });
});

describe("BulkEditDialog", () => {
  function show(onApply: (r: BulkUpdateCachesRequest) => Promise<boolean>, l = lists(["A", "B", "C"], [], ["A", "B", "C", "D"]), onClose: () => void = () => undefined) {
    render(<BulkEditDialog scopeLists={l} isFiltered={false} onApply={onApply} onClose={onClose} />);
  }

  it("applies user data 2 to the three checked caches and closes on true", async () => {
    const requests: BulkUpdateCachesRequest[] = [];
    let closed = 0;
    show(async (r) => (requests.push(r), true), undefined, () => (closed += 1));
    expect(screen.getByTestId("scope-selected").getAttribute("aria-pressed")).toBe("true");
    expect((screen.getByTestId("bulk-apply") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByTestId("bulk-ud2-toggle"));
    fireEvent.change(screen.getByTestId("bulk-ud2"), { target: { value: "Harz" } });
    expect(screen.getByTestId("bulk-summary").textContent).toBe("3 Caches · 1 Feld");
    await click("bulk-apply");
    expect(requests).toEqual([expect.objectContaining({ gcCodes: ["A", "B", "C"], setUserData2: true, userData2: "Harz", setUserData1: false })]);
    expect(closed).toBe(1);
  });

  it("stays open on false; busy blocks Apply, Escape and the backdrop", async () => {
    const pending = deferred<boolean>();
    let closed = 0;
    let calls = 0;
    show(() => (calls++, pending.promise), undefined, () => (closed += 1));
    fireEvent.click(screen.getByTestId("bulk-flag-toggle"));
    await click("bulk-apply");
    expect(screen.getByTestId("bulk-apply").textContent).toBe(t.bulkEditApplying);
    await click("bulk-apply");
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.mouseDown(document.getElementById("bulk-edit-backdrop")!);
    expect([calls, closed]).toEqual([1, 0]);
    await act(async () => pending.resolve(false));
    expect(screen.getByTestId("bulk-edit-dialog")).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(closed).toBe(1);
  });

  it("an empty database disables every card and Apply", () => {
    show(async () => true, lists([], [], []));
    fireEvent.click(screen.getByTestId("bulk-ud1-toggle"));
    for (const id of ["scope-selected", "scope-filtered", "scope-all", "bulk-apply"]) expect((screen.getByTestId(id) as HTMLButtonElement).disabled).toBe(true);
  });
});

const status = (patch: Partial<DbStatus> = {}): DbStatus => ({
  ...EMPTY_DB_STATUS,
  databasesDir: "/home/u/.local/share/sorvane/databases",
  activePath: "/data/Harz.db",
  activeName: "Harz",
  recentDatabases: [
    { name: "Harz", path: "/data/Harz.db", exists: true, isManaged: true, sizeBytes: 1 },
    { name: "harz", path: "/data/harz.db", exists: true, isManaged: true, sizeBytes: 1 },
    { name: "Weg", path: "/data/weg.db", exists: false, isManaged: true, sizeBytes: 0 },
  ],
  ...patch,
});

describe("transfer model", () => {
  it("other databases: present ones whose path differs exactly from the active one", () => {
    expect(otherDatabases(status()).map((e) => e.path)).toEqual(["/data/harz.db"]);
    expect(initialTransferChoices(status())).toMatchObject({ targetKind: "existing", targetPath: "/data/harz.db", mode: "copy", conflictPolicy: "overwrite" });
    expect(initialTransferChoices(status({ recentDatabases: [] }))).toMatchObject({ targetKind: "new", targetPath: "" });
  });

  const base: TransferChoices = { mode: "move", targetKind: "existing", targetPath: " /data/x.db ", newName: " Neu ", conflictPolicy: "skip" };
  it.each<[string, TransferChoices, TransferCachesRequest]>([
    ["existing target", base, { gcCodes: ["GC1"], targetDbPath: "/data/x.db", newTargetDbName: null, mode: "move", conflictPolicy: "skip" }],
    ["new target", { ...base, targetKind: "new", mode: "copy" }, { gcCodes: ["GC1"], targetDbPath: null, newTargetDbName: "Neu", mode: "copy", conflictPolicy: "skip" }],
  ])("request for an %s has all five keys", (_, c, expected) => {
    expect(buildTransferRequest(c, ["GC1"])).toStrictEqual(expected);
  });

  it.each<[string, Partial<TransferChoices>, string[], boolean, boolean]>([
    ["a path and codes", {}, ["GC1"], false, true],
    ["no codes", {}, [], false, false],
    ["busy", {}, ["GC1"], true, false],
    ["a blank path", { targetPath: "  " }, ["GC1"], false, false],
    ["a blank new name", { targetKind: "new", newName: " " }, ["GC1"], false, false],
    ["a new name", { targetKind: "new" }, ["GC1"], false, true],
  ])("submit with %s: %s", (_, patch, codes, busy, ok) => {
    expect(canSubmitTransfer({ ...base, ...patch }, codes, busy)).toBe(ok);
  });

  it("the preview joins folder and name with a slash", () => {
    expect(newDatabasePreview("/db/", " Urlaub ")).toBe("/db/Urlaub.db");
    expect(newDatabasePreview("/db", "")).toBe("/db/name.db");
  });
});

describe("TransferCachesDialog", () => {
  beforeEach(() => resetHost({}));
  function show(onTransfer: (r: TransferCachesRequest) => Promise<string | null>, override: string[] | null = null, onClose: () => void = () => undefined, lang: "de" | "en" = "de") {
    render(
      <TextsProvider lang={lang}>
      <TransferCachesDialog
        dbStatus={status()}
        scopeLists={{ selected: ["A", "B"], filtered: [], all: ["A", "B", "C"] }}
        overrideGcCodes={override}
        isFiltered={false}
        onTransfer={onTransfer}
        onClose={onClose}
      />
      </TextsProvider>,
    );
  }

  it("a browsed file becomes an extra option and is sent as the target; the row menu's code is the scope", async () => {
    const requests: TransferCachesRequest[] = [];
    let closed = 0;
    show(async (r) => (requests.push(r), null), ["GCROW"], () => (closed += 1));
    expect(screen.getByTestId("transfer-submit").textContent).toBe(t.transferSubmitCopy(1));
    host.dialogAnswers.push("/elsewhere/Fremd.sqlite");
    await click("transfer-browse");
    expect([...(screen.getByTestId("transfer-target-select") as HTMLSelectElement).options].map((o) => o.value)).toEqual(["", "/data/harz.db", "/elsewhere/Fremd.sqlite"]);
    await click("transfer-submit");
    expect(requests).toEqual([{ gcCodes: ["GCROW"], targetDbPath: "/elsewhere/Fremd.sqlite", newTargetDbName: null, mode: "copy", conflictPolicy: "overwrite" }]);
    expect(closed).toBe(1);
  });

  // The back end compares the import times of source and target, so the option says so and promises nothing about edits.
  it.each([
    ["de", /später importiert.*Importzeit/, /bearbeitet wurde/],
    ["en", /imported later.*import time/, /edited more recently/],
  ] as const)("in %s the 'newer' option names the import time it compares", (lang, says, never) => {
    show(async () => null, null, undefined, lang);
    const option = screen.getByTestId("transfer-conflict-newer").closest("label")!;
    expect(option.textContent).toMatch(says);
    expect(option.textContent).not.toMatch(never);
  });

  it("move is the danger card; an answered text stays in the error line with the dialog open", async () => {
    const pending = deferred<string | null>();
    let closed = 0;
    show(() => pending.promise, null, () => (closed += 1));
    await click("transfer-mode-move");
    expect(screen.getByTestId("transfer-mode-move").className).toBe("transfer-mode-card active danger");
    expect(screen.getByText(t.transferMoveWarning)).toBeTruthy();
    await click("transfer-target-new");
    fireEvent.change(screen.getByTestId("transfer-new-name"), { target: { value: "Urlaub" } });
    expect(screen.getByTestId("transfer-new-preview").textContent).toBe("/home/u/.local/share/sorvane/databases/Urlaub.db");
    await click("transfer-submit");
    expect(screen.getByTestId("transfer-submit").textContent).toBe(t.transferSubmitting);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(closed).toBe(0);
    await act(async () => pending.resolve("Diese Funktion ist noch nicht verfügbar."));
    expect(screen.getByTestId("transfer-error").textContent).toBe("Diese Funktion ist noch nicht verfügbar.");
    expect((screen.getByTestId("transfer-new-name") as HTMLInputElement).value).toBe("Urlaub");
    expect(screen.getByTestId("transfer-submit").textContent).toBe(t.transferSubmitMove(2));
  });
});
