import { describe, expect, it, vi } from "vitest";
import { act, renderHook, waitFor } from "@testing-library/react";
import { deferred, host } from "../../test/fakeHost";
import { cache, startBackend, status } from "../../test/fixtures";
import { useCollectionData } from "./useCollectionData";

vi.mock("../../host/adapter", async () => (await import("../../test/fakeHost")).fakeAdapter);

function setup(handlers: Parameters<typeof startBackend>[0]) {
  startBackend(handlers);
  const showToast = vi.fn();
  const hook = renderHook(() => useCollectionData(showToast));
  return { showToast, hook };
}

describe("refreshAll", () => {
  it("asks the list only after the status has named an open collection, and ends loading", async () => {
    const statusAnswer = deferred<unknown>();
    const { hook } = setup({ get_db_status: () => statusAnswer.promise, get_caches: () => [cache("GC1")] });
    expect(hook.result.current.loading).toBe(true);
    let run!: Promise<void>;
    act(() => {
      run = hook.result.current.refreshAll();
    });
    await waitFor(() => expect(host.calls).toEqual(["get_db_status"]));
    await act(async () => {
      statusAnswer.resolve(status("Harz"));
      await run;
    });
    expect(host.calls).toEqual(["get_db_status", "get_caches"]);
    expect(hook.result.current.caches.map((c) => c.gcCode)).toEqual(["GC1"]);
    expect(hook.result.current.loading).toBe(false);
  });

  it("without an open collection stores an empty list without asking for one", async () => {
    const { hook } = setup({ get_caches: () => [cache("GC1")] });
    await act(() => hook.result.current.refreshAll());
    expect(host.calls).toEqual(["get_db_status"]);
    expect(hook.result.current.caches).toEqual([]);
    expect(hook.result.current.loading).toBe(false);
  });

  it("shows a failure as an error toast and still ends loading", async () => {
    const { hook, showToast } = setup({
      get_db_status: () => status("Harz"),
      get_caches: () => {
        throw "Datenbank-Sperre fehlgeschlagen";
      },
    });
    await act(() => hook.result.current.refreshAll());
    expect(showToast).toHaveBeenCalledWith("error", "Datenbank-Sperre fehlgeschlagen");
    expect(hook.result.current.loading).toBe(false);
    expect(hook.result.current.dbStatus.activeName).toBe("Harz");
  });
});

describe("reloads after a change", () => {
  it("asks status and list together and stores both only when both have answered", async () => {
    const list = deferred<unknown>();
    const { hook } = setup({ get_db_status: () => status("Harz", [], { cacheCount: 2 }), get_caches: () => list.promise });
    let run!: Promise<void>;
    act(() => {
      run = hook.result.current.reloadStatusAndList();
    });
    await waitFor(() => expect(host.calls).toEqual(["get_db_status", "get_caches"]));
    await act(async () => undefined);
    expect(hook.result.current.dbStatus.cacheCount).toBe(0);
    await act(async () => {
      list.resolve([cache("GC1"), cache("GC2")]);
      await run;
    });
    expect(hook.result.current.dbStatus.cacheCount).toBe(2);
    expect(hook.result.current.caches).toHaveLength(2);
    expect(hook.result.current.loading).toBe(true); // only refreshAll touches loading
  });

  it("reloads the list alone", async () => {
    const { hook } = setup({ get_caches: () => [cache("GC9")] });
    await act(() => hook.result.current.reloadList());
    expect(host.calls).toEqual(["get_caches"]);
    expect(hook.result.current.caches.map((c) => c.gcCode)).toEqual(["GC9"]);
  });

  it("patches rows on the list as it stands, so two patches of different rows both stay", async () => {
    const { hook } = setup({});
    act(() => hook.result.current.setCaches([cache("GC1"), cache("GC2")]));
    act(() => {
      hook.result.current.patchRow("GC1", { userFlag: true });
      hook.result.current.patchRow("GC2", { personalNote: "Dose unter Stein" });
    });
    expect(hook.result.current.caches.map((c) => [c.userFlag, c.personalNote])).toEqual([
      [true, null],
      [false, "Dose unter Stein"],
    ]);
    act(() => hook.result.current.replaceRow(cache("GC2", { name: "Neu" })));
    expect(hook.result.current.caches.map((c) => c.name)).toEqual(["Cache GC1", "Neu"]);
    expect(host.calls).toEqual([]);
  });

  it("raises the data revision on every new list and on a change of the active path", async () => {
    const { hook } = setup({});
    const start = hook.result.current.dataRevision;
    act(() => hook.result.current.setCaches([cache("GC1")]));
    act(() => hook.result.current.patchRow("GC1", { found: true }));
    act(() => hook.result.current.setDbStatus(status("Harz")));
    expect(hook.result.current.dataRevision).toBe(start + 3);
  });
});
