import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { WaypointEditor } from "./WaypointEditor";
import { deferred, fakeAdapter, host, resetHost } from "../test/fakeHost";
import { uiTexts } from "../i18n/uiTexts";
import { testCache } from "../domain/testCache";
import { formatDdm } from "../domain/coordinates";
import { projectWaypoint } from "../domain/coordinateFormats";
import type { ReactNode } from "react";
import { ToastContext } from "../ui/context/ToastContext";
import type { StoredWaypoint } from "../domain/waypoints";

vi.mock("../host/adapter", async () => (await import("../test/fakeHost")).fakeAdapter);

const t = uiTexts.de;
const cache = testCache({ gcCode: "GC12AB", lat: 50.1109, lon: 8.6821 });
const stage = (patch: Partial<StoredWaypoint> = {}): StoredWaypoint => ({
  code: "S112AB", parentGcCode: "GC12AB", prefix: "S1", name: "Stage", waypointType: "Physical Stage", lat: 50.1, lon: 8.7, comment: null,
  url: "https://example.org/wp", ...patch,
});

let toasts: Array<[string, string]>;
let changed: number;
let saved: Array<Record<string, unknown>>;

const ToastCollector = ({ children }: { children: ReactNode }) => <ToastContext.Provider value={(kind, text) => toasts.push([kind, text])}>{children}</ToastContext.Provider>;

function show(c = cache) {
  return render(<WaypointEditor cache={c} onWaypointsChanged={() => (changed += 1)} />, { wrapper: ToastCollector });
}
const type = (id: string, value: string) => fireEvent.change(screen.getByTestId(id), { target: { value } });
const click = async (id: string) => {
  await act(async () => {
    fireEvent.click(screen.getByTestId(id));
  });
};

beforeEach(() => {
  toasts = [];
  changed = 0;
  saved = [];
});

describe("saving", () => {
  it.each<[string, StoredWaypoint[], string | null, Record<string, unknown>, string]>([
    ["an empty code gets the answered code in the toast", [], null, { code: "", originalCode: null, url: null, prefix: "S1" }, "S112AB"],
    ["an edit keeps the stored URL", [stage()], "S112AB", { code: "S112AB", originalCode: "S112AB", url: "https://example.org/wp" }, "S112AB"],
  ])("%s", async (_, list, editCode, expected, answered) => {
    resetHost({
      get_waypoints: () => list,
      save_waypoint: (a) => {
        saved.push(a?.data as Record<string, unknown>);
        return stage({ code: answered });
      },
    });
    show();
    await act(async () => undefined);
    await click(editCode ? `wp-edit-${editCode}` : "wp-add");
    await click("wp-save");
    expect(saved).toEqual([expect.objectContaining({ parentGcCode: "GC12AB", ...expected })]);
    expect(toasts).toEqual([["success", t.toastWpSaved(answered)]]);
    expect(changed).toBe(1);
    expect(screen.queryByTestId("wp-form")).toBeNull();
  });

  it("a code of another cache is refused in the form, which stays open", async () => {
    const refusal = "Der Wegpunkt-Code 'S1X' gehört bereits zum Cache 'GCX'.";
    resetHost({
      get_waypoints: () => [],
      save_waypoint: () => {
        throw refusal;
      },
    });
    show();
    await act(async () => undefined);
    await click("wp-add");
    type("wp-code", "s1x");
    await click("wp-save");
    expect(screen.getByTestId("wp-error").textContent).toBe(refusal);
    expect((screen.getByTestId("wp-code") as HTMLInputElement).value).toBe("S1X");
    expect(changed).toBe(0);
  });

  it("coordinates that do not parse block saving", async () => {
    resetHost({ get_waypoints: () => [] });
    show();
    await act(async () => undefined);
    await click("wp-add");
    type("wp-coords", "irgendwo");
    expect((screen.getByTestId("wp-save") as HTMLButtonElement).disabled).toBe(true);
  });
});

describe("loading", () => {
  it("an answer for the previous cache that arrives late is dropped", async () => {
    const first = deferred<StoredWaypoint[]>();
    resetHost({ get_waypoints: (a) => (a?.parentGcCode === "GC12AB" ? first.promise : [stage({ code: "S1OTHER", parentGcCode: "GCOTHER" })]) });
    const view = show();
    view.rerender(<WaypointEditor cache={testCache({ gcCode: "GCOTHER" })} onWaypointsChanged={() => undefined} />);
    await act(async () => undefined);
    await act(async () => first.resolve([stage()]));
    expect(screen.getByTestId("wp-card-S1OTHER")).toBeTruthy();
    expect(screen.queryByTestId("wp-card-S112AB")).toBeNull();
  });

  it("a failed load shows the empty list", async () => {
    resetHost({
      get_waypoints: () => {
        throw "Fehler beim Laden der Wegpunkte: kaputt";
      },
    });
    show();
    await act(async () => undefined);
    expect(screen.getByText(t.wpEmptyNotice)).toBeTruthy();
  });
});

describe("deleting", () => {
  it("asks first: Cancel deletes nothing, OK deletes that cache's waypoint", async () => {
    const deletions: unknown[] = [];
    resetHost({ get_waypoints: () => [stage()], delete_waypoint: (a) => void deletions.push(a) });
    show();
    await act(async () => undefined);
    host.dialogAnswers.push(false);
    await click("wp-delete-S112AB");
    expect(deletions).toEqual([]);
    host.dialogAnswers.push(true);
    await click("wp-delete-S112AB");
    expect(deletions).toEqual([{ code: "S112AB", parentGcCode: "GC12AB" }]);
    expect(fakeAdapter.message).toHaveBeenLastCalledWith(t.wpErrDeleteConfirm("S112AB"), expect.objectContaining({ kind: "warning", title: t.editTabWaypoints, okLabel: t.confirmDeleteOk }));
    expect(toasts).toEqual([["success", t.toastWpDeleted("S112AB")]]);
    expect(changed).toBe(1);
  });

  it("a failed delete becomes an error toast", async () => {
    resetHost({
      get_waypoints: () => [stage()],
      delete_waypoint: () => {
        throw "Wegpunkt konnte nicht gelöscht werden: gesperrt";
      },
    });
    show();
    await act(async () => undefined);
    host.dialogAnswers.push(true);
    await click("wp-delete-S112AB");
    expect(toasts).toEqual([["error", "Wegpunkt konnte nicht gelöscht werden: gesperrt"]]);
    expect(changed).toBe(0);
  });
});

describe("projection", () => {
  it.each<[string, string, string, string, string | null]>([
    ["1.5 km at 90° from the cache", "1.5", "km", "90", formatDdm(projectWaypoint(50.1109, 8.6821, 1500, 90).lat, projectWaypoint(50.1109, 8.6821, 1500, 90).lon)],
    ["250.5 m due north", "250.5", "m", "0", formatDdm(projectWaypoint(50.1109, 8.6821, 250.5, 0).lat, 8.6821)],
    ["a negative distance does nothing", "-1", "m", "0", null],
    ["an empty bearing does nothing", "100", "m", "", null],
  ])("%s", async (_, distance, unit, bearing, expected) => {
    resetHost({ get_waypoints: () => [] });
    show();
    await act(async () => undefined);
    await click("wp-add");
    const before = (screen.getByTestId("wp-coords") as HTMLInputElement).value;
    await click("wp-project-toggle");
    type("wp-proj-distance", distance);
    fireEvent.change(screen.getByTestId("wp-proj-unit"), { target: { value: unit } });
    type("wp-proj-bearing", bearing);
    await click("wp-proj-apply");
    expect((screen.getByTestId("wp-coords") as HTMLInputElement).value).toBe(expected ?? before);
    expect(screen.queryByTestId("wp-proj-box") === null).toBe(expected !== null);
    expect(host.calls).not.toContain("save_waypoint");
  });
});
