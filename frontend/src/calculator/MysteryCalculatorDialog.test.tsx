import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { MysteryCalculatorDialog } from "./MysteryCalculatorDialog";
import { host, resetHost } from "../test/fakeHost";
import { ToastContext } from "../ui/context/ToastContext";
import { uiTexts } from "../i18n/uiTexts";
import { testCache } from "../domain/testCache";

vi.mock("../host/adapter", async () => (await import("../test/fakeHost")).fakeAdapter);

const cache = testCache({ gcCode: "GC12AB", lat: 50.1109, lon: 8.6821 });
const toasts: Array<[string, string]> = [];
let changed = 0;

function open(selected = cache) {
  render(
    <ToastContext.Provider value={(kind, text) => toasts.push([kind, text])}>
      <MysteryCalculatorDialog selectedCache={selected} homeCoords={null} hasActiveDb onWaypointsChanged={() => (changed += 1)} onClose={() => undefined} />
    </ToastContext.Provider>,
  );
}

const type = (testId: string, value: string) => fireEvent.change(screen.getByTestId(testId), { target: { value } });
const cardValues = (prefix: string) => [...screen.getByTestId(`${prefix}-cards`).querySelectorAll(".calc-card-value")].map((e) => e.textContent);

beforeEach(() => {
  toasts.length = 0;
  changed = 0;
  vi.spyOn(Date, "now").mockReturnValue(1_700_000_000_042);
});
afterEach(() => vi.restoreAllMocks());

describe("the calculator", () => {
  it("prefills from the selected cache and shows a UTM text in four notations", () => {
    resetHost({});
    open();
    expect((screen.getByTestId("calc-input") as HTMLInputElement).value).toBe("N 50° 06.654  E 008° 40.926");
    type("calc-input", "32U 477270 5551010");
    const [ddm, dd, dms, utm] = cardValues("conv");
    expect(ddm).toBe("N 50° 06.654  E 008° 40.926");
    expect(dd).toMatch(/^50\.1109\d, 8\.682[01]\d$/);
    expect(dms).toMatch(/^N 50° 06' 39\.\d"  E 008° 40' 55\.\d"$/);
    expect(utm).toBe("32U 477270 5551010");
    type("calc-input", "${7*7}");
    expect(screen.getByText(uiTexts.de.mysteryCoordsInvalidHint)).toBeTruthy();
  });

  it("saves a projection under the next free code after a collision", async () => {
    resetHost({
      get_waypoints: () => [{ code: "P4212AB" }],
      save_waypoint: (args) => ({ code: (args!.data as { code: string }).code }),
    });
    open();
    fireEvent.click(screen.getByText(uiTexts.de.mysteryTabProjection));
    type("calc-distance", "1,5");
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "km" } });
    await act(async () => void fireEvent.click(screen.getByTestId("calc-save-wp")));
    expect(host.calls).toEqual(["get_waypoints", "save_waypoint"]);
    const saved = vi.mocked((await import("../host/adapter")).invoke).mock.calls.find(([c]) => c === "save_waypoint")![1] as { data: Record<string, unknown> };
    expect(saved.data).toMatchObject({ code: "P4312AB", prefix: "P43", parentGcCode: "GC12AB", name: "Projektion (1,5 km / 90°)", waypointType: "Reference Point" });
    expect(toasts).toEqual([["success", "Wegpunkt P4312AB gespeichert."]]);
    expect(changed).toBe(1);
  });

  it("stores nothing when all hundred codes are taken, and shows the back end's text on failure", async () => {
    resetHost({ get_waypoints: () => Array.from({ length: 100 }, (_, i) => ({ code: `P${String(i).padStart(2, "0")}12AB` })) });
    open();
    fireEvent.click(screen.getByText(uiTexts.de.mysteryTabProjection));
    await act(async () => void fireEvent.click(screen.getByTestId("calc-save-wp")));
    expect(host.calls).toEqual(["get_waypoints"]);
    expect(toasts).toEqual([["error", uiTexts.de.mysteryProjNoFreeCode]]);

    toasts.length = 0;
    resetHost({ get_waypoints: () => [], save_waypoint: () => { throw "Ungültige Wegpunkt-Koordinaten."; } });
    await act(async () => void fireEvent.click(screen.getByTestId("calc-save-wp")));
    expect(toasts).toEqual([["error", "Ungültige Wegpunkt-Koordinaten."]]);
    expect(changed).toBe(0);
  });

  it("reads Morse and shows the figures of a text", () => {
    resetHost({});
    open();
    fireEvent.click(screen.getByText(uiTexts.de.mysteryTabCiphers));
    type("calc-text", ".... .- .-.. .-.. ---");
    expect(screen.getByText("HALLO")).toBeTruthy();
    type("calc-text", "Öl");
    expect(screen.getByTestId("calc-figures").querySelector("[data-figure=bww]")!.textContent).toBe("40");
  });
});
