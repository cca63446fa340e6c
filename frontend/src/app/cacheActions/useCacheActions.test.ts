import { describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import { useState } from "react";
import { invoke } from "../../host/adapter";
import { newDefaultFilter, type FilterState } from "../../filter/filterState";
import { uiTexts } from "../../i18n/uiTexts";
import type { CacheRecord, UpdateGeocache } from "../../domain/cacheRecord";
import { fakeAdapter, host, resetHost } from "../../test/fakeHost";
import { cache } from "../../test/fixtures";
import type { TransferProgress } from "../../domain/cacheActionTypes";
import { useCacheActions } from "./useCacheActions";

vi.mock("../../host/adapter", async () => (await import("../../test/fakeHost")).fakeAdapter);

const t = uiTexts.de;
const A = cache("GC1", { name: "Alpha", userFlag: true });
const B = cache("GC2", { name: "Beta" });
const C = cache("GC3", { name: "Gamma", userFlag: true });
const LIST = [A, B, C];

type Handlers = Record<string, (args?: Record<string, unknown>) => unknown>;

interface Start {
  handlers?: Handlers;
  confirm?: boolean;
  checked?: string[];
  selected?: string | null;
  filtered?: CacheRecord[];
  isFiltered?: boolean;
  matchPending?: boolean;
  filter?: FilterState;
}

function setup(s: Start = {}) {
  let list = LIST;
  resetHost({
    get_db_status: () => ({ activePath: "/db/a.db" }),
    get_caches: () => list,
    ...s.handlers,
  });
  host.dialogAnswers = s.confirm === undefined ? [] : [s.confirm];
  const toasts: Array<[string, string]> = [];
  const progress: Array<TransferProgress | null> = [];
  const onSendToProjectGc = vi.fn();
  const showCaches = vi.fn();
  const hook = renderHook(() => {
    const [caches, setCaches] = useState(LIST);
    const [checked, setChecked] = useState(s.checked ?? []);
    const [selected, setSelected] = useState<string | null>(s.selected ?? null);
    const [scrollTo, setScrollTo] = useState<string | null>(null);
    const [filter, setFilter] = useState(s.filter ?? newDefaultFilter());
    const reload = async () => {
      const [, next] = await Promise.all([invoke("get_db_status"), invoke("get_caches")]);
      setCaches(next);
      return next;
    };
    const actions = useCacheActions({
      t,
      activePath: "/db/a.db",
      caches,
      filteredCaches: s.filtered ?? caches,
      isFiltered: s.isFiltered ?? false,
      matchPending: s.matchPending ?? false,
      refreshAllOrThrow: async () => void (await reload()),
      reloadStatusAndListOrThrow: reload,
      patchRow: (code, patch) => setCaches((l) => l.map((c) => (c.gcCode === code ? { ...c, ...patch } : c))),
      replaceRow: (r) => setCaches((l) => l.map((c) => (c.gcCode === r.gcCode ? r : c))),
      setCaches,
      setSelectedCode: setSelected,
      setScrollToCode: setScrollTo,
      setCheckedCodes: setChecked,
      setFilter,
      setTransferProgress: (p) => progress.push(p),
      showToast: (kind, text) => toasts.push([kind, text]),
      showCaches,
      onSendToProjectGc,
    });
    return { actions, caches, checked, selected, scrollTo, filter };
  });
  return {
    hook,
    toasts,
    progress,
    onSendToProjectGc,
    showCaches,
    setList: (l: CacheRecord[]) => (list = l),
    now: () => hook.result.current,
    commands: () => host.calls.filter((c) => !c.startsWith("listen")),
  };
}

type Actions = ReturnType<typeof useCacheActions>;
const run = async (h: ReturnType<typeof setup>, f: (a: Actions) => Promise<unknown>) => {
  let answer: unknown;
  await act(async () => void (answer = await f(h.now().actions)));
  return answer;
};

describe("the shell's cache actions", () => {
  it.each([
    {
      label: "delete one cache after OK",
      start: { confirm: true, checked: ["GC2", "GC3"], selected: "GC2" },
      handlers: { delete_cache: () => null } as Handlers,
      list: [A, C],
      action: (a: Actions) => a.deleteCache("GC2"),
      commands: ["delete_cache", "get_db_status", "get_caches"],
      checked: ["GC3"],
      selected: "GC2",
      toast: ["success", t.toastCacheDeleted("GC2")],
      question: t.confirmDeleteSingleCacheMsg("GC2 („Beta“)"),
    },
    {
      label: "a cancelled confirmation asks nothing",
      start: { confirm: false },
      action: (a: Actions) => a.deleteCaches(["GC1", "GC2"]),
      commands: [],
      toast: undefined,
      question: t.confirmDeleteMultiCachesMsg(2),
    },
    {
      label: "delete the filtered caches clears a deleted selection",
      start: { confirm: true, filtered: [A, B], isFiltered: true, selected: "GC1", checked: ["GC1", "GC3"] },
      handlers: { delete_caches: () => 2 } as Handlers,
      list: [C],
      action: (a: Actions) => a.deleteFiltered(),
      commands: ["delete_caches", "get_db_status", "get_caches"],
      checked: ["GC3"],
      selected: null,
      toast: ["success", t.toastCachesDeleted(2)],
      question: t.confirmDeleteFilteredMsg(2),
    },
    {
      label: "with nothing filtered the whole database is named",
      start: { confirm: false },
      action: (a: Actions) => a.deleteFiltered(),
      commands: [],
      question: t.confirmDeleteAllMsg(3),
    },
    {
      label: "delete filtered waits while a match request runs",
      start: { confirm: true, isFiltered: true, matchPending: true },
      action: (a: Actions) => a.deleteFiltered(),
      commands: [],
    },
    {
      label: "a failed delete leaves the list",
      start: { confirm: true },
      handlers: { delete_caches: () => Promise.reject("Log-Löschabfrage fehlgeschlagen: x") } as Handlers,
      action: (a: Actions) => a.deleteCaches(["GC1", "GC2"]),
      commands: ["delete_caches"],
      toast: ["error", "Log-Löschabfrage fehlgeschlagen: x"],
    },
    {
      label: "a delete whose reload fails still counts as done",
      start: { confirm: true },
      handlers: { delete_caches: () => 2, get_caches: () => Promise.reject("Datenbank-Sperre fehlgeschlagen") } as Handlers,
      action: (a: Actions) => a.deleteCaches(["GC1", "GC2"]),
      commands: ["delete_caches", "get_db_status", "get_caches"],
      toast: ["warning", `${t.toastCachesDeleted(2)} Datenbank-Sperre fehlgeschlagen`],
    },
    {
      label: "flag toggle patches the row",
      handlers: { set_cache_user_flag: () => null } as Handlers,
      action: (a: Actions) => a.toggleUserFlag("GC2", true),
      commands: ["set_cache_user_flag"],
      flags: [true, true, true],
    },
    {
      label: "bulk flag on no codes asks nothing",
      action: (a: Actions) => a.bulkSetUserFlag([], true),
      commands: [],
    },
    {
      label: "bulk flag reloads and toasts",
      handlers: { bulk_update_caches: () => 2 } as Handlers,
      action: (a: Actions) => a.bulkSetUserFlag(["GC1", "GC2"], false),
      commands: ["bulk_update_caches", "get_db_status", "get_caches"],
      toast: ["success", t.toastBulkUpdated(2)],
    },
    {
      label: "clearing all flags patches every flagged row and the quick filter",
      start: { filter: { ...newDefaultFilter(), userFlag: "flagged" as const } },
      handlers: { clear_all_user_flags: () => 2 } as Handlers,
      action: (a: Actions) => a.clearAllUserFlags(),
      commands: ["clear_all_user_flags"],
      flags: [false, false, false],
      userFlagFilter: "all",
      toast: ["success", t.toastUserFlagCleared(2)],
    },
  ])("$label", async (c) => {
    const h = setup({ ...c.start, handlers: c.handlers });
    if (c.list) h.setList(c.list);
    await run(h, c.action);
    expect(h.commands()).toEqual(c.commands);
    if (c.question) expect(fakeAdapter.message.mock.calls.at(-1)?.[0]).toBe(c.question);
    if ("checked" in c) expect(h.now().checked).toEqual(c.checked);
    if ("selected" in c) expect(h.now().selected).toBe(c.selected);
    if (c.flags) expect(h.now().caches.map((x) => x.userFlag)).toEqual(c.flags);
    if (c.userFlagFilter) expect(h.now().filter.userFlag).toBe(c.userFlagFilter);
    expect(h.toasts.at(-1)).toEqual(c.toast);
  });

  it.each([
    ["stored as the back end answers it", () => "neu", true, "neu"],
    ["failed: the draft can stay", () => Promise.reject("Notiz für 'GC1' konnte nicht gespeichert werden: x"), false, null],
  ])("a personal note %s", async (_label, answer, ok, note) => {
    const h = setup({ handlers: { set_cache_personal_note: answer } });
    expect(await run(h, (a) => a.savePersonalNote("GC1", "neu"))).toBe(ok);
    expect(h.now().caches[0].personalNote).toBe(ok ? note : null);
  });

  // The actions only hand the editor's record on; these tests give the fields they look at.
  const edited = (fields: Partial<UpdateGeocache>) => fields as UpdateGeocache;

  it("create selects and scrolls to the new cache; a failure reaches the editor without a toast", async () => {
    const h = setup({ handlers: { create_cache: () => cache("GC9") } });
    await run(h, (a) => a.createCache(edited({ gcCode: "gc9" })));
    expect(h.commands()).toEqual(["create_cache", "get_db_status", "get_caches"]);
    expect([h.now().selected, h.now().scrollTo]).toEqual(["GC9", "GC9"]);
    expect(h.toasts).toEqual([["success", t.toastCacheCreated("GC9")]]);

    const f = setup({ handlers: { create_cache: () => Promise.reject("Der Cache-Name darf nicht leer sein.") } });
    await expect(f.now().actions.createCache(edited({}))).rejects.toBe("Der Cache-Name darf nicht leer sein.");
    expect(f.toasts).toEqual([]);
  });

  it("update replaces the answered row", async () => {
    const h = setup({ handlers: { update_cache: () => ({ ...B, name: "Beta neu" }) } });
    await run(h, (a) => a.updateCache(edited({ gcCode: "GC2" })));
    expect(h.now().caches.map((c) => c.name)).toEqual(["Alpha", "Beta neu", "Gamma"]);
    expect(h.toasts).toEqual([["success", t.toastCacheUpdated("GC2")]]);
  });

  const transfer = { gcCodes: ["GC1", "GC2"], targetDbPath: "/db/b.db", newTargetDbName: null, mode: "move" as const, conflictPolicy: "skip" as const };
  const moved = { targetName: "B", targetPath: "/db/b.db", mode: "move", copied: 2, updated: 0, skipped: 0, deletedFromSource: 2, waypointsTransferred: 0, logsTransferred: 0 };

  it.each([
    ["a move clears a moved selection", { mode: "move" as const }, moved, [C], null],
    ["a copy keeps selection and checks", { mode: "copy" as const }, { ...moved, mode: "copy", deletedFromSource: 0 }, LIST, "GC1"],
  ])("%s", async (_label, patch, answer, after, selected) => {
    const h = setup({ handlers: { transfer_caches_to_database: () => answer }, selected: "GC1", checked: ["GC1", "GC3"] });
    h.setList(after);
    expect(await run(h, (a) => a.transferCaches({ ...transfer, ...patch }))).toBeNull();
    expect(h.now().selected).toBe(selected);
    expect(h.progress).toEqual([{ kind: "export", stage: "loading", current: 0, total: 2, label: "Datenbank" }, null]);
    expect(h.toasts.at(-1)?.[0]).toBe("success");
  });

  it.each([
    ["the transfer fails: its text goes to the dialog", () => Promise.reject("Zieldatenbank wurde nicht gefunden: /x"), undefined, "Zieldatenbank wurde nicht gefunden: /x", undefined],
    ["only the reload fails: done, with a warning", () => moved, () => Promise.reject("Datenbank-Sperre fehlgeschlagen"), null, "warning"],
  ])("%s", async (_label, answer, caches, result, toastKind) => {
    const h = setup({ handlers: { transfer_caches_to_database: answer, ...(caches ? { get_caches: caches } : {}) } });
    expect(await run(h, (a) => a.transferCaches({ ...transfer, newTargetDbName: "  Neu " }))).toBe(result);
    expect(h.progress.at(0)?.label).toBe("Neu");
    expect(h.progress.at(-1)).toBeNull();
    expect(h.toasts.at(-1)?.[0]).toBe(toastKind);
  });

  it.each([
    ["new codes select the first and show the table", { inserted: 2, alreadyExists: 1, insertedCodes: ["GC7", "GC8"] }, false, "GC7", t.importCodesSuccessToast(2, 1)],
    ["all existed selects nothing", { inserted: 0, alreadyExists: 3, insertedCodes: [] }, false, null, t.importCodesAllExistedToast(3)],
    ["sent to Project-GC", { inserted: 1, alreadyExists: 0, insertedCodes: ["GC7"] }, true, null, t.importCodesSuccessToast(1, 0)],
  ])("GC-code import: %s", async (_label, answer, toPgc, selected, toast) => {
    const sent: unknown[] = [];
    const h = setup({ handlers: { import_gc_codes: (a) => (sent.push(a), { totalUnique: 3, totalInDb: 5, ...answer }) } });
    await run(h, (a) => a.importGcCodes(["GC7", "GC8", "GC1"], "", toPgc));
    expect(sent).toEqual([{ gcCodes: ["GC7", "GC8", "GC1"], userData1: null }]);
    expect(h.commands()).toEqual(["import_gc_codes", "get_db_status", "get_caches"]);
    expect(h.now().selected).toBe(selected);
    expect(h.toasts.at(-1)).toEqual(["success", toast]);
    expect(h.onSendToProjectGc.mock.calls.length).toBe(toPgc ? 1 : 0);
  });
});
