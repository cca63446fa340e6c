import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { CacheEditDialog } from "../../editors/CacheEditDialog";
import { host, resetHost } from "../../test/fakeHost";
import { useCacheDialogs } from "./useCacheDialogs";
import { invoke } from "../../host/adapter";
import { useState } from "react";
import type { AppDialog } from "../dialogs/appDialog";
import { testCache } from "../../domain/testCache";

vi.mock("../../host/adapter", async () => (await import("../../test/fakeHost")).fakeAdapter);

const value = (id: string) => (screen.getByTestId(id) as HTMLInputElement).value;

describe("opening for edit", () => {
  function Shell() {
    const [dialog, setDialog] = useState<AppDialog | null>(null);
    const d = useCacheDialogs((kind, text) => toasts.push([kind, text]), setDialog);
    return (
      <>
        <button data-testid="open" onClick={() => void d.openEditor("GC1AB", "userdata")} />
        {dialog?.kind === "editCache" && (
          <CacheEditDialog
            cache={dialog.target.cache}
            storedAttributes={dialog.target.storedAttributes}
            initialTab={dialog.target.tab}
            onSave={async (data) => void (await invoke("update_cache", { data }))}
            onWaypointsChanged={() => undefined}
            onClose={() => setDialog(null)}
          />
        )}
      </>
    );
  }
  let toasts: Array<[string, string]>;
  beforeEach(() => (toasts = []));
  const fail = (text: string) => () => {
    throw text;
  };

  it.each<[string, Record<string, () => unknown>, string]>([
    ["the detail", { get_cache_detail: fail("Cache 'GC1AB' konnte nicht geladen werden: weg"), get_cache_attributes: () => [] }, "Cache 'GC1AB' konnte nicht geladen werden: weg"],
    ["the attributes", { get_cache_detail: () => testCache({ gcCode: "GC1AB" }), get_cache_attributes: fail("Fehler beim Laden der Attribute: kaputt") }, "Fehler beim Laden der Attribute: kaputt"],
  ])("a failing load of %s shows its text and opens no editor, so nothing can be saved", async (_, handlers, text) => {
    resetHost({ ...handlers, update_cache: () => testCache() });
    render(<Shell />);
    await act(async () => {
      fireEvent.click(screen.getByTestId("open"));
    });
    expect(toasts).toEqual([["error", text]]);
    expect(screen.queryByTestId("cache-edit-dialog")).toBeNull();
    expect(host.calls).not.toContain("update_cache");
  });

  it("opens on the loaded record at the requested tab", async () => {
    resetHost({ get_cache_detail: () => testCache({ gcCode: "GC1AB", userData1: "aus dem Detail" }), get_cache_attributes: () => [] });
    render(<Shell />);
    await act(async () => {
      fireEvent.click(screen.getByTestId("open"));
    });
    expect(value("edit-userData1")).toBe("aus dem Detail");
  });
});
