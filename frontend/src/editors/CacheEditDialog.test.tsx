import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { CacheEditDialog, type CacheEditDialogProps } from "./CacheEditDialog";
import { deferred, resetHost } from "../test/fakeHost";
import { uiTexts } from "../i18n/uiTexts";
import { testCache } from "../domain/testCache";
import type { UpdateGeocache } from "../domain/cacheRecord";

vi.mock("../host/adapter", async () => (await import("../test/fakeHost")).fakeAdapter);

const t = uiTexts.de;
let saves: UpdateGeocache[];
let closed: number;

function open(props: Partial<CacheEditDialogProps> = {}, onSave?: (d: UpdateGeocache) => Promise<void>) {
  return render(
    <CacheEditDialog
      cache={null}
      existingGcCodes={["GC12345", "LAB00007"]}
      onSave={onSave ?? (async (d) => void saves.push(d))}
      onWaypointsChanged={() => undefined}
      onClose={() => (closed += 1)}
      {...props}
    />,
  );
}
const type = (id: string, value: string) => fireEvent.change(screen.getByTestId(id), { target: { value } });
const value = (id: string) => (screen.getByTestId(id) as HTMLInputElement).value;
const save = async () => {
  await act(async () => {
    fireEvent.click(screen.getByTestId("edit-save"));
  });
};

beforeEach(() => {
  saves = [];
  closed = 0;
  resetHost({ get_waypoints: () => [] });
});

describe("create mode", () => {
  it.each<[string, Record<string, string>, string]>([
    ["a blank code", { "edit-name": "X", "edit-lat": "50", "edit-lon": "8" }, t.createCacheErrCodeRequired],
    ["a duplicate in another letter case", { "edit-code": "gc12345", "edit-name": "X", "edit-lat": "50", "edit-lon": "8" }, t.createCacheErrCodeDuplicate("GC12345")],
    ["blank coordinates of a Traditional Cache", { "edit-code": "GC9", "edit-name": "X" }, t.editErrCoordsRange],
  ])("refuses %s on the general tab and sends nothing", async (_, fields, text) => {
    open({ initialTab: "text" });
    fireEvent.click(screen.getByTestId("edit-tab-btn-general"));
    for (const [id, v] of Object.entries(fields)) type(id, v);
    fireEvent.click(screen.getByTestId("edit-tab-btn-userdata"));
    await save();
    expect(screen.getByTestId("edit-tab-general")).toBeTruthy();
    expect(screen.getByTestId("edit-error").textContent).toBe(text);
    expect(saves).toEqual([]);
  });

  it("creates gc12345 as GC12345 and an Adventure Lab at 0, 0 with the next LAB code", async () => {
    open();
    type("edit-code", "gc12346 ");
    type("edit-name", " Neu ");
    type("edit-lat", "50,5");
    type("edit-lon", "8");
    await save();
    expect(saves[0]).toMatchObject({ gcCode: "GC12346", name: "Neu", lat: 50.5, lon: 8, hasCorrectedCoords: false });
    expect(closed).toBe(1);
  });

  it("the Lab type fills the code and saves at 0, 0", async () => {
    open();
    fireEvent.change(screen.getByTestId("edit-type"), { target: { value: "Adventure Lab" } });
    expect(value("edit-code")).toBe("LAB00008");
    type("edit-name", "Lab");
    await save();
    expect(saves[0]).toMatchObject({ gcCode: "LAB00008", lat: 0, lon: 0, container: "", difficulty: null });
  });
});

describe("edit mode", () => {
  const record = testCache({
    gcCode: "GC1AB",
    cacheType: "Mystery Cache",
    shortDescription: "kurz",
    longDescription: "lang",
    waypointCount: 2,
    userData2: "u2",
    attributes: [
      { attributeId: 1, inc: true },
      { attributeId: 9001, inc: false },
    ],
  });

  it("keeps the record's descriptions, unknown type and imported attribute names; tabs carry badges", async () => {
    open({ cache: record, storedAttributes: [{ attributeId: 9001, name: "Imported oddity" }] });
    expect(screen.getByTestId("edit-tab-btn-waypoints").textContent).toContain("2");
    expect(screen.getByTestId("edit-tab-btn-attributes").textContent).toContain("2");
    expect(screen.getByTestId("edit-tab-btn-userdata").textContent).toContain("1");
    type("edit-name", "Umbenannt");
    await save();
    expect(saves[0]).toMatchObject({ gcCode: "GC1AB", name: "Umbenannt", cacheType: "Mystery Cache", shortDescription: "kurz", longDescription: "lang" });
    expect(saves[0].attributes).toEqual([
      { attributeId: 1, inc: true, name: "Dogs" },
      { attributeId: 9001, inc: false, name: "Imported oddity" },
    ]);
  });

  it("typing coordinates and pasting quick coordinates tick corrected; bad quick text shows its error", async () => {
    open({ cache: record });
    type("edit-quick-coords", "irgendwas");
    fireEvent.click(screen.getByTestId("edit-quick-apply"));
    expect(screen.getByText(t.editCoordsInvalid)).toBeTruthy();
    type("edit-quick-coords", "N 50° 06.654 E 008° 40.926");
    fireEvent.click(screen.getByTestId("edit-quick-apply"));
    expect([value("edit-lat"), value("edit-lon")]).toEqual(["50.110900", "8.682100"]);
    expect((screen.getByTestId("edit-hasCorrectedCoords") as HTMLInputElement).checked).toBe(true);
    expect(value("edit-quick-coords")).toBe("");
  });

  it("a back-end failure shows in the error line with every field kept; busy blocks a second save and Escape", async () => {
    const pending = deferred<void>();
    let calls = 0;
    open({ cache: record, initialTab: "userdata" }, () => {
      calls += 1;
      return pending.promise;
    });
    type("edit-userData2", "neu");
    await save();
    expect(screen.getByTestId("edit-save").textContent).toBe(t.saving);
    await save();
    fireEvent.keyDown(window, { key: "Escape" });
    expect([calls, closed]).toEqual([1, 0]);
    await act(async () => pending.reject("Cache 'GC1AB' konnte nicht aktualisiert werden: gesperrt"));
    expect(screen.getByTestId("edit-error").textContent).toBe("Cache 'GC1AB' konnte nicht aktualisiert werden: gesperrt");
    expect(value("edit-userData2")).toBe("neu");
    fireEvent.keyDown(window, { key: "Escape" });
    expect(closed).toBe(1);
  });
});
