import { describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { AppShell } from "./AppShell";
import { fakeAdapter, host } from "../test/fakeHost";
import { cache, DIR, entry, startBackend, status } from "../test/fixtures";
import type { DbStatus } from "../domain/dbStatus";

vi.mock("../host/adapter", async () => (await import("../test/fakeHost")).fakeAdapter);

const toastText = () => screen.queryByRole("status")?.textContent ?? null;
const el = (id: string) => document.getElementById(id);
const click = (id: string) => fireEvent.click(el(id)!);

async function startWith(current: DbStatus, handlers: Parameters<typeof startBackend>[0] = {}) {
  let state = current;
  startBackend({ get_db_status: () => state, ...handlers });
  render(<AppShell />);
  await waitFor(() => expect(host.calls).toContain("is_detached_map_open"));
  await act(async () => undefined);
  return { setState: (s: DbStatus) => (state = s) };
}

function openCreateDialog() {
  click("db-switcher-btn");
  click("db-menu-new");
}

function typeName(id: string, text: string) {
  fireEvent.change(el(id)!, { target: { value: text } });
}

describe("creating a collection", () => {
  it("refuses a blank name in the dialog without asking the back end, and typing clears the error", async () => {
    await startWith(status(null));
    openCreateDialog();
    expect(el("new-db-dialog")!.textContent).toContain(`${DIR}/name.db`);
    typeName("new-db-name-input", "   ");
    fireEvent.submit(el("new-db-name-input")!.closest("form")!);
    expect(el("new-db-error")!.textContent).toBe("Bitte einen Namen für die Datenbank eingeben.");
    expect(host.calls).not.toContain("create_database");
    typeName("new-db-name-input", "Harz");
    expect(el("new-db-error")).toBeNull();
    expect(el("new-db-dialog")!.textContent).toContain(`${DIR}/Harz.db`);
  });

  it("creates, loads the list, closes the dialog and reports success", async () => {
    const created = status("Harz", [entry("Harz")]);
    await startWith(status(null), { create_database: () => created, get_caches: () => [] });
    openCreateDialog();
    typeName("new-db-name-input", "  Harz ");
    fireEvent.submit(el("new-db-name-input")!.closest("form")!);
    await waitFor(() => expect(toastText()).toBe("Datenbank „Harz“ in AppData angelegt und aktiviert."));
    expect(host.calls.filter((c) => c === "create_database" || c === "get_caches").slice(-2)).toEqual(["create_database", "get_caches"]);
    expect(fakeAdapter.invoke).toHaveBeenCalledWith("create_database", { name: "Harz" });
    expect(el("new-db-dialog")).toBeNull();
    expect(el("db-switcher-btn")!.textContent).toBe("Harz");
  });

  it("keeps the dialog open with the back end's refusal", async () => {
    await startWith(status(null), {
      create_database: () => {
        throw "Eine Datenbank mit dem Namen 'Harz' existiert bereits.";
      },
    });
    openCreateDialog();
    typeName("new-db-name-input", "Harz");
    fireEvent.submit(el("new-db-name-input")!.closest("form")!);
    await waitFor(() => expect(el("new-db-error")!.textContent).toBe("Eine Datenbank mit dem Namen 'Harz' existiert bereits."));
  });

  it("after a created collection whose list fails to load closes the dialog and reports the load error", async () => {
    await startWith(status(null), {
      create_database: () => status("Harz", [entry("Harz")]),
      get_caches: () => {
        throw "Datenbank-Sperre fehlgeschlagen";
      },
    });
    openCreateDialog();
    typeName("new-db-name-input", "Harz");
    fireEvent.submit(el("new-db-name-input")!.closest("form")!);
    await waitFor(() => expect(toastText()).toBe("Datenbank-Sperre fehlgeschlagen"));
    expect(el("new-db-dialog")).toBeNull();
    expect(el("db-switcher-btn")!.textContent).toBe("Harz");
  });
});

describe("renaming a collection", () => {
  function openRename() {
    click("tab-databases");
    fireEvent.click(document.querySelector('tr[data-db-name="Harz"] .db-action-rename')!);
  }

  it("selects the old name for overwriting only while nothing has been typed", async () => {
    await startWith(status("Harz", [entry("Harz")]), { get_caches: () => [] });
    vi.useFakeTimers();
    try {
      openRename();
      const input = el("rename-db-name-input") as HTMLInputElement;
      input.focus();
      fireEvent.change(input, { target: { value: "E2" } });
      input.setSelectionRange(2, 2);
      act(() => vi.runAllTimers());
      expect(input.selectionStart).toBe(2);
      expect(input.selectionEnd).toBe(2);
    } finally {
      vi.useRealTimers();
    }
    fireEvent.keyDown(el("rename-db-name-input")!, { key: "Escape" });
    openRename();
    const fresh = el("rename-db-name-input") as HTMLInputElement;
    await waitFor(() => expect(document.activeElement).toBe(fresh));
    expect([fresh.selectionStart, fresh.selectionEnd]).toEqual([0, "Harz".length]);
  });

  it("refuses a blank name and shows the back end's refusal in the dialog", async () => {
    await startWith(status("Harz", [entry("Harz")]), {
      get_caches: () => [],
      rename_database: () => {
        throw "Datenbank 'Harz' konnte nicht umbenannt werden: Zieldatei existiert";
      },
    });
    openRename();
    expect((el("rename-db-name-input") as HTMLInputElement).value).toBe("Harz");
    typeName("rename-db-name-input", " ");
    fireEvent.submit(el("rename-db-name-input")!.closest("form")!);
    expect(el("rename-db-error")!.textContent).toBe("Bitte einen Namen für die Datenbank eingeben.");
    expect(host.calls).not.toContain("rename_database");
    typeName("rename-db-name-input", "Brocken");
    fireEvent.submit(el("rename-db-name-input")!.closest("form")!);
    await waitFor(() => expect(el("rename-db-error")!.textContent).toContain("konnte nicht umbenannt werden"));
  });

  it("stores the answered status, keeps the list and names both names", async () => {
    await startWith(status("Harz", [entry("Harz")]), {
      get_caches: () => [cache("GC1")],
      rename_database: () => status("Brocken", [entry("Brocken")]),
    });
    openRename();
    typeName("rename-db-name-input", " Brocken ");
    const listLoads = host.calls.filter((c) => c === "get_caches").length;
    fireEvent.submit(el("rename-db-name-input")!.closest("form")!);
    await waitFor(() => expect(toastText()).toBe("Datenbank „Harz“ wurde in „Brocken“ umbenannt."));
    expect(fakeAdapter.invoke).toHaveBeenCalledWith("rename_database", { path: `${DIR}/Harz.db`, newName: "Brocken" });
    expect(host.calls.filter((c) => c === "get_caches").length).toBe(listLoads);
    expect(el("rename-db-dialog")).toBeNull();
    expect(el("db-active-name")!.textContent).toBe("Brocken");
  });
  it("closes without a toast when the collection keeps its name", async () => {
    const unchanged = status("Harz", [entry("Harz")]);
    await startWith(unchanged, { get_caches: () => [], rename_database: () => unchanged });
    openRename();
    fireEvent.submit(el("rename-db-name-input")!.closest("form")!);
    await waitFor(() => expect(el("rename-db-dialog")).toBeNull());
    expect(fakeAdapter.invoke).toHaveBeenCalledWith("rename_database", { path: `${DIR}/Harz.db`, newName: "Harz" });
    await act(async () => undefined);
    expect(toastText()).toBeNull();
  });
});

describe("collections whose names differ only in letter case", () => {
  // Found by exact value: the test DOM's attribute selectors ignore letter case here.
  const byDbName = (selector: string, name: string) =>
    [...document.querySelectorAll(selector)].find((e) => e.getAttribute("data-db-name") === name)!;
  const twins = [entry("HomeZone Müllheim"), entry("homezone müllheim")];

  it.each([
    ["HomeZone Müllheim", "homezone müllheim"],
    ["homezone müllheim", "HomeZone Müllheim"],
  ])("with %s active, only it is marked and %s can be switched to", async (active, twin) => {
    await startWith(status(active, twins), { get_caches: () => [] });
    click("db-switcher-btn");
    const item = (name: string) => byDbName("#db-dropdown [data-db-name]", name);
    expect(item(active).classList.contains("active")).toBe(true);
    expect(item(active).querySelector(".dropdown-check")).not.toBeNull();
    expect(item(twin).classList.contains("active")).toBe(false);
    expect(item(twin).querySelector(".dropdown-check")).toBeNull();
    click("db-switcher-btn");

    click("tab-databases");
    const row = (name: string) => byDbName("tr[data-db-name]", name);
    expect(row(active).className).toBe("row-active-db");
    expect(row(active).querySelector(".db-action-switch")).toBeNull();
    expect(row(twin).className).toBe("");
    expect(row(twin).querySelector(".db-action-switch")).not.toBeNull();
  });
});

describe("backup, delete, switch and remove", () => {
  it("suggests the dated backup name and does nothing when the save dialog is cancelled", async () => {
    vi.useFakeTimers({ toFake: ["Date"], now: new Date("2024-05-01T10:00:00Z") });
    await startWith(status("Harz", [entry("Harz")]), { get_caches: () => [], backup_database: () => null });
    click("tab-databases");
    host.dialogAnswers = [null, "/backups/h.db"];
    click("db-tab-backup");
    await waitFor(() => expect(fakeAdapter.saveDialog).toHaveBeenCalled());
    expect(fakeAdapter.saveDialog.mock.calls.at(-1)![0]).toEqual({
      title: "Datenbank-Backup speichern",
      defaultPath: "Harz_backup_2024-05-01.db",
      filters: [{ name: "SQLite-Datenbank", extensions: ["db", "sqlite", "sqlite3"] }],
    });
    await act(async () => undefined);
    expect(host.calls).not.toContain("backup_database");
    click("db-tab-backup");
    await waitFor(() => expect(toastText()).toBe("Backup der Datenbank „Harz“ erfolgreich gespeichert."));
    expect(fakeAdapter.invoke).toHaveBeenCalledWith("backup_database", { sourcePath: `${DIR}/Harz.db`, targetPath: "/backups/h.db" });
    vi.useRealTimers();
  });

  it("deletes only after OK and then shows no active collection and an empty list", async () => {
    await startWith(status("Harz", [entry("Harz")]), {
      get_caches: () => [cache("GC1")],
      delete_database: () => status(null),
    });
    click("tab-databases");
    host.dialogAnswers = [false];
    fireEvent.click(document.querySelector('tr[data-db-name="Harz"] .db-action-delete')!);
    await waitFor(() => expect(fakeAdapter.message).toHaveBeenCalledTimes(1));
    await act(async () => undefined);
    expect(host.calls).not.toContain("delete_database");
    host.dialogAnswers = [true];
    const listLoads = host.calls.filter((c) => c === "get_caches").length;
    fireEvent.click(document.querySelector('tr[data-db-name="Harz"] .db-action-delete')!);
    await waitFor(() => expect(toastText()).toBe("Datenbank „Harz“ wurde gelöscht."));
    expect(host.calls.filter((c) => c === "get_caches").length).toBe(listLoads);
    expect(fakeAdapter.message.mock.calls.at(-1)![1]).toMatchObject({ kind: "warning", okLabel: "Endgültig löschen", cancelLabel: "Abbrechen" });
    expect(el("db-active-name")!.textContent).toBe("Keine Datenbank geöffnet");
    click("tab-caches");
    await act(async () => undefined);
    expect(screen.queryByText("Cache GC1")).toBeNull();
  });

  it("switches from the recent list, and offers only removal for a missing file", async () => {
    const recent = [entry("Harz"), entry("Eifel"), entry("Alt", { exists: false })];
    await startWith(status("Harz", recent), {
      get_caches: () => [],
      open_database: () => status("Eifel", recent, { cacheCount: 3 }),
      remove_recent_database: () => status("Eifel", recent.slice(0, 2)),
    });
    click("db-switcher-btn");
    expect((document.querySelector('#db-dropdown [data-db-name="Alt"]') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(document.querySelector('#db-dropdown [data-db-name="Eifel"]')!);
    await waitFor(() => expect(toastText()).toBe("Gewechselt zu „Eifel“ (3 Caches)."));
    expect(el("db-dropdown")).toBeNull();
    click("tab-databases");
    const missing = document.querySelector('tr[data-db-name="Alt"]')!;
    expect([...missing.querySelectorAll("button")].map((b) => b.className)).toEqual(["icon-btn db-action-remove"]);
    fireEvent.click(missing.querySelector("button")!);
    await waitFor(() => expect(document.querySelector('tr[data-db-name="Alt"]')).toBeNull());
    expect(fakeAdapter.invoke).toHaveBeenCalledWith("remove_recent_database", { path: `${DIR}/Alt.db` });
  });

  it("after a switch whose list fails to load shows no list rather than the previous collection's", async () => {
    let switched = false;
    await startWith(status("Harz", [entry("Harz"), entry("Eifel")]), {
      get_caches: () => {
        if (switched) throw "Datenbank-Sperre fehlgeschlagen";
        return [cache("GC1")];
      },
      open_database: () => ((switched = true), status("Eifel", [entry("Harz"), entry("Eifel")])),
    });
    click("tab-databases");
    await screen.findByText("Tradi: 1");
    fireEvent.click(document.querySelector('tr[data-db-name="Eifel"] .db-action-switch')!);
    await waitFor(() => expect(toastText()).toBe("Datenbank-Sperre fehlgeschlagen"));
    expect(el("db-active-name")!.textContent).toBe("Eifel");
    expect(screen.queryByText("Tradi: 1")).toBeNull();
    expect(screen.getByText("Noch keine Caches importiert.")).toBeTruthy();
  });

  it("shows a failed switch as an error toast and keeps the status", async () => {
    await startWith(status("Harz", [entry("Harz"), entry("Eifel")]), {
      get_caches: () => [],
      open_database: () => {
        throw `SQLite-Datenbank '${DIR}/Eifel.db' konnte nicht geöffnet werden: file is not a database`;
      },
    });
    click("tab-databases");
    fireEvent.click(document.querySelector('tr[data-db-name="Eifel"] .db-action-switch')!);
    await waitFor(() => expect(toastText()).toContain("konnte nicht geöffnet werden"));
    expect(el("db-active-name")!.textContent).toBe("Harz");
  });

  it("opens an external file through the open dialog and ignores a cancel", async () => {
    await startWith(status(null), { get_caches: () => [], open_database: (a) => status("Fremd", [entry("Fremd", { path: a!.path as string, isManaged: false })]) });
    host.dialogAnswers = [null];
    click("db-switcher-btn");
    click("db-menu-open");
    await act(async () => undefined);
    expect(host.calls).not.toContain("open_database");
    host.dialogAnswers = ["/mnt/usb/Fremd.sqlite"];
    click("db-switcher-btn");
    click("db-menu-open");
    await waitFor(() => expect(toastText()).toBe("Gewechselt zu „Fremd“ (0 Caches)."));
    expect(fakeAdapter.openDialog.mock.calls.at(-1)![0]).toMatchObject({ title: "SQLite-Datenbank öffnen", multiple: false });
  });
});
