import { describe, expect, it, vi } from "vitest";
import { act, renderHook, waitFor } from "@testing-library/react";
import { deferred, host, resetHost } from "../../test/fakeHost";
import { useMatchSet } from "./useMatchSet";

vi.mock("../../host/adapter", async () => (await import("../../test/fakeHost")).fakeAdapter);

const GROUPS_A = JSON.stringify([{ combinator: "and", rules: [{ field: "long", operator: "contains", term: "dose", combinator: "and" }] }]);
const GROUPS_B = JSON.stringify([{ combinator: "and", rules: [{ field: "long", operator: "contains", term: "magnet", combinator: "and" }] }]);

function setup(answers: Array<Promise<unknown>>, initial = { key: GROUPS_A, path: "/db/Harz.db" as string | null }) {
  const sent: unknown[] = [];
  resetHost({
    match_description_rules: (a) => {
      sent.push(a?.groups);
      return answers.shift();
    },
  });
  const onFailure = vi.fn();
  const hook = renderHook(({ key, path }) => useMatchSet("match_description_rules", key, path, null, onFailure), { initialProps: initial });
  return { hook, onFailure, sent };
}

describe("useMatchSet", () => {
  it("keeps the newest answer when an older one arrives after it", async () => {
    const first = deferred<string[]>();
    const second = deferred<string[]>();
    const { hook, sent } = setup([first.promise, second.promise]);
    hook.rerender({ key: GROUPS_B, path: "/db/Harz.db" });
    expect(sent).toEqual([JSON.parse(GROUPS_A), JSON.parse(GROUPS_B)]);
    await act(async () => second.resolve(["GC2"]));
    await act(async () => first.resolve(["GC1"]));
    expect([...hook.result.current!]).toEqual(["GC2"]);
  });

  it("drops an answer overtaken by a change to no rules", async () => {
    const first = deferred<string[]>();
    const { hook } = setup([first.promise]);
    hook.rerender({ key: "[]", path: "/db/Harz.db" });
    await act(async () => first.resolve(["GC1"]));
    expect(hook.result.current).toBeNull();
  });

  it("keeps the previous set in force while a newer request runs", async () => {
    const second = deferred<string[]>();
    const { hook } = setup([Promise.resolve(["GC1"]), second.promise]);
    await waitFor(() => expect(hook.result.current).not.toBeNull());
    hook.rerender({ key: GROUPS_B, path: "/db/Harz.db" });
    expect([...hook.result.current!]).toEqual(["GC1"]);
  });

  it("asks nothing without rules or without an open collection", () => {
    const { hook } = setup([], { key: "[]", path: "/db/Harz.db" });
    hook.rerender({ key: GROUPS_A, path: null });
    expect(hook.result.current).toBeNull();
    expect(host.calls).toEqual([]);
  });

  it("reports a failed match and then keeps nothing rather than everything", async () => {
    const { hook, onFailure } = setup([Promise.reject("Beschreibungssuche fehlgeschlagen: disk I/O error")]);
    await waitFor(() => expect(onFailure).toHaveBeenCalledWith("Beschreibungssuche fehlgeschlagen: disk I/O error"));
    expect(hook.result.current).toEqual(new Set());
  });
});
