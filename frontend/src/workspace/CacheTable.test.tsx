import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useState, type ReactNode } from "react";
import { uiTexts } from "../i18n/uiTexts";
import type { CacheRecord } from "../domain/cacheRecord";
import { testCache } from "../domain/testCache";
import { CacheTable } from "./CacheTable";
import { CLICK_GUARD_MS } from "./useHeaderDrag";
import { allColumnIds } from "./columns";

const { invoke } = vi.hoisted(() => ({ invoke: vi.fn() }));
vi.mock("../host/adapter", () => ({ invoke }));

function answer(stored: string | null) {
  invoke.mockImplementation(async (cmd: string) => {
    if (cmd === "get_table_columns") return stored;
    if (cmd === "save_table_columns") return null;
    throw new Error(`unexpected ${cmd}`);
  });
}

const caches = Array.from({ length: 200 }, (_, i) =>
  testCache({ gcCode: `GC${String(i).padStart(3, "0")}`, name: `Cache ${i}`, difficulty: (i % 9) / 2 + 1 }),
);

interface HarnessProps {
  list?: CacheRecord[];
  filtered?: CacheRecord[];
  stateRef?: { current: unknown };
  scrollToCode?: string | null;
  onClearScrollTo?: () => void;
  detailPanel?: ReactNode;
}

function Harness({ list = caches, filtered = list, stateRef = { current: null }, scrollToCode = null, onClearScrollTo, detailPanel }: HarnessProps) {
  const [selected, setSelected] = useState<string | null>(null);
  const [checked, setChecked] = useState<string[]>([]);
  return (
    <>
      <output data-testid="state">{JSON.stringify({ selected, checked })}</output>
      <CacheTable
        dbStatus={{ activePath: "/db/a.db" }}
        caches={list}
        filteredCaches={filtered}
        selectedCode={selected}
        scrollToCode={scrollToCode}
        onClearScrollTo={onClearScrollTo}
        checkedGcCodes={checked}
        persistedStateRef={stateRef}
        lang="de"
        onSelectCode={setSelected}
        onCheckedCodesChange={setChecked}
        detailPanel={detailPanel}
      />
    </>
  );
}

const shown = (c: HTMLElement) => [...c.querySelectorAll("tbody tr[data-gc-code]")].map((r) => r.getAttribute("data-gc-code"));
const state = (c: HTMLElement) => JSON.parse(c.querySelector("output")!.textContent!);
const row = (c: HTMLElement, code: string) => c.querySelector(`tr[data-gc-code="${code}"]`)!;

beforeEach(() => {
  invoke.mockReset();
});

// Rendering a table of 200 rows in jsdom takes a while on a busy machine.
describe("CacheTable", { timeout: 20_000 }, () => {
  it("renders a window of rows with spacers and loads the collection's preferences", async () => {
    answer(null);
    const { container } = render(<Harness />);
    await waitFor(() => expect(invoke).toHaveBeenCalledWith("get_table_columns"));
    expect(shown(container)).toHaveLength(Math.ceil(600 / 33) + 30);
    const spacer = container.querySelector<HTMLElement>(".virtual-spacer-row")!;
    expect(spacer.style.height).toBe(`${(200 - 49) * 33}px`);
    expect(container.querySelectorAll("thead th[data-col-id]")).toHaveLength(16);
  });

  it("sorts by a header click, flips on the second and saves each change", async () => {
    answer(JSON.stringify({ order: [], hidden: [], sortField: "gcCode", sortDir: "asc" }));
    const { container } = render(<Harness />);
    await waitFor(() => expect(container.querySelectorAll("thead th[data-col-id]")).toHaveLength(32));
    fireEvent.click(container.querySelector('th[data-col-id="difficulty"]')!);
    expect(shown(container)[0]).toBe("GC000");
    fireEvent.click(container.querySelector('th[data-col-id="difficulty"]')!);
    expect(shown(container).slice(0, 2)).toEqual(["GC008", "GC017"]);
    const saves = invoke.mock.calls.filter(([cmd]) => cmd === "save_table_columns").map(([, a]) => JSON.parse(a.configJson));
    expect(saves.map((p) => [p.sortField, p.sortDir])).toEqual([["difficulty", "asc"], ["difficulty", "desc"]]);
  });

  it("selects on click, closes on the second click, checks ranges with Shift and toggles with Ctrl", async () => {
    answer(null);
    const { container } = render(<Harness />);
    fireEvent.click(row(container, "GC010"));
    expect(state(container).selected).toBe("GC010");
    fireEvent.click(row(container, "GC010"));
    expect(state(container).selected).toBeNull();
    fireEvent.click(row(container, "GC003"), { shiftKey: true });
    expect(state(container).checked).toEqual(["GC003", "GC004", "GC005", "GC006", "GC007", "GC008", "GC009", "GC010"]);
    fireEvent.click(row(container, "GC005"), { ctrlKey: true });
    expect(state(container).checked).not.toContain("GC005");
    fireEvent.click(row(container, "GC002").querySelector(".col-check")!);
    expect(state(container).checked).toContain("GC002");
    expect(state(container).selected).toBeNull();
  });

  it("checks every row with Ctrl+A, clears with Escape, and leaves typing in fields alone", async () => {
    answer(null);
    const { container } = render(
      <>
        <input data-testid="field" />
        <Harness />
      </>,
    );
    fireEvent.keyDown(container.querySelector("input[data-testid=field]")!, { key: "a", ctrlKey: true });
    expect(state(container).checked).toEqual([]);
    fireEvent.keyDown(window, { key: "A", ctrlKey: true });
    expect(state(container).checked).toHaveLength(200);
    const all = container.querySelector<HTMLInputElement>("thead .row-checkbox")!;
    expect(all.checked).toBe(true);
    expect(all.title).toBe(uiTexts.de.checkboxDeselectAllTitle);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(state(container).checked).toEqual([]);
  });

  it("leaves the keys to an open modal dialog", async () => {
    answer(null);
    const { container } = render(<Harness />);
    fireEvent.keyDown(window, { key: "a", ctrlKey: true });
    const dialog = document.body.appendChild(Object.assign(document.createElement("div"), { role: "dialog" }));
    dialog.setAttribute("aria-modal", "true");
    for (const key of ["Escape", "Delete"]) fireEvent.keyDown(window, { key });
    expect(state(container).checked).toHaveLength(200);
    dialog.remove();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(state(container).checked).toEqual([]);
  });

  it("keeps Ctrl+A and Escape for the table while a row's checkbox has the focus", async () => {
    answer(null);
    const { container } = render(<Harness />);
    const box = row(container, "GC004").querySelector<HTMLInputElement>("input[type=checkbox]")!;
    fireEvent.click(box);
    box.focus();
    expect(state(container).checked).toEqual(["GC004"]);
    fireEvent.keyDown(box, { key: "a", ctrlKey: true });
    expect(state(container).checked).toHaveLength(200);
    fireEvent.keyDown(box, { key: "Escape" });
    expect(state(container).checked).toEqual([]);
  });

  it("shows the selected cache's panel beside a width handle named as a vertical separator", async () => {
    answer(null);
    const { container } = render(<Harness detailPanel={<p>panel</p>} />);
    expect(screen.queryByRole("separator")).toBeNull();
    fireEvent.click(row(container, "GC007"));
    const handle = screen.getByRole("separator");
    expect(handle.getAttribute("aria-orientation")).toBe("vertical");
    expect(handle.title).toBe(uiTexts.de.detailResizeTooltip);
    expect(container.querySelector("aside.detail-drawer")!.textContent).toBe("panel");
  });

  it("shows stored markup as text and the no-matches row for an empty list", async () => {
    answer(null);
    const evil = [testCache({ gcCode: "GC1", name: '<img src=x onerror="alert(1)"><b>bold</b>', owner: "<i>o</i>" })];
    const { container, rerender } = render(<Harness list={evil} />);
    expect(container.querySelector("img")).toBeNull();
    expect(container.querySelector('td.col-name .cell-ellipsis')!.textContent).toBe('<img src=x onerror="alert(1)"><b>bold</b>');
    rerender(<Harness list={[]} />);
    expect(container.querySelector(".no-matches")!.textContent).toBe(uiTexts.de.noMatches);
  });

  it("comes back with its preferences from the view state without asking again", async () => {
    answer(JSON.stringify({ hidden: ["owner"], sortField: "name", sortDir: "desc" }));
    const stateRef = { current: null as unknown };
    const first = render(<Harness stateRef={stateRef} />);
    await waitFor(() => expect(first.container.querySelector('th[data-col-id="name"] .sort-icon.active')).not.toBeNull());
    fireEvent.click(row(first.container, shown(first.container)[2]!));
    first.unmount();
    expect(invoke).toHaveBeenCalledTimes(1);
    const second = render(<Harness stateRef={stateRef} />);
    await act(async () => {});
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(second.container.querySelector('th[data-col-id="owner"]')).toBeNull();
    expect((stateRef.current as { lastAnchorCode: string }).lastAnchorCode).toBe("GC097");
  });

  it("hides and shows columns from the header menu but never the last one", async () => {
    answer(JSON.stringify({ hidden: allColumnIds.filter((id) => id !== "gcCode") }));
    const { container } = render(<Harness />);
    await waitFor(() => expect(container.querySelectorAll("thead th[data-col-id]")).toHaveLength(1));
    fireEvent.contextMenu(container.querySelector("thead")!);
    const toggle = (id: string) => container.querySelector<HTMLButtonElement>(`[data-col-toggle="${id}"]`)!;
    expect(toggle("gcCode").disabled).toBe(true);
    fireEvent.click(toggle("name"));
    expect([...container.querySelectorAll("thead th[data-col-id]")].map((th) => th.getAttribute("data-col-id"))).toEqual(["gcCode", "name"]);
    expect(toggle("gcCode").disabled).toBe(false);
  });

  it("scrolls a requested cache into the middle and clears a request the filter hides without moving", async () => {
    answer(null);
    const clear = vi.fn();
    const { container, rerender } = render(<Harness filtered={caches.slice(0, 150)} scrollToCode="GC180" onClearScrollTo={clear} />);
    await waitFor(() => expect(clear).toHaveBeenCalledTimes(1));
    const scroller = container.querySelector<HTMLElement>(".table-scroll")!;
    expect(scroller.scrollTop).toBe(0);
    rerender(<Harness filtered={caches.slice(0, 150)} scrollToCode="GC120" onClearScrollTo={clear} />);
    await waitFor(() => expect(clear).toHaveBeenCalledTimes(2));
    // jsdom has no layout: the view is the 600 px default less the 34 px header
    expect(scroller.scrollTop).toBe(Math.min(150 * 33 - 566, Math.round(120 * 33 - 566 / 2 + 16.5)));
    expect(row(container, "GC120").className).toContain("row-flash");
  });

  it("draws the rows of a long scroll jump within the scroll event, so no blank frame is painted", async () => {
    answer(null);
    const { container } = render(<Harness />);
    await waitFor(() => expect(invoke).toHaveBeenCalledWith("get_table_columns"));
    const scroller = container.querySelector<HTMLElement>(".table-scroll")!;
    // Outside act: what the page shows at the end of the event is what the next frame paints.
    for (const [top, code] of [[150 * 33, "GC150"], [10 * 33, "GC010"], [12 * 33, "GC012"], [199 * 33, "GC199"]] as const) {
      scroller.scrollTop = top;
      scroller.dispatchEvent(new Event("scroll"));
      expect(shown(container)).toContain(code);
    }
    await act(async () => {});
  });

  it("pulls the offset back when the list shrinks below it, and leaves an offset the shorter list still holds", async () => {
    answer(null);
    const { container, rerender } = render(<Harness />);
    await waitFor(() => expect(invoke).toHaveBeenCalledWith("get_table_columns"));
    const scroller = container.querySelector<HTMLElement>(".table-scroll")!;
    act(() => {
      scroller.scrollTop = 20 * 33;
      scroller.dispatchEvent(new Event("scroll"));
    });
    rerender(<Harness filtered={caches.slice(0, 150)} />);
    expect(scroller.scrollTop).toBe(20 * 33);
    expect(shown(container)).toContain("GC020");
    act(() => {
      scroller.scrollTop = 180 * 33;
      scroller.dispatchEvent(new Event("scroll"));
    });
    // jsdom has no layout: the view is the 600 px default
    rerender(<Harness filtered={caches.slice(0, 30)} />);
    expect(scroller.scrollTop).toBe(30 * 33 - 600);
    expect(shown(container)).toContain("GC029");
  });

  it("sorts after a header press moved 5 px and moves the column after 6 px without sorting", async () => {
    answer(null);
    const { container } = render(<Harness />);
    await waitFor(() => expect(invoke).toHaveBeenCalledWith("get_table_columns"));
    const header = (id: string) => container.querySelector<HTMLElement>(`th[data-col-id="${id}"]`)!;
    const order = () => [...container.querySelectorAll("thead th[data-col-id]")].map((th) => th.getAttribute("data-col-id"));
    // Give the header cells positions: 100 px each in display order.
    container.querySelectorAll<HTMLElement>("thead th[data-col-id]").forEach((th, i) => {
      th.getBoundingClientRect = () => ({ left: i * 100, right: i * 100 + 100, top: 0, bottom: 34, width: 100, height: 34, x: i * 100, y: 0, toJSON: () => ({}) });
    });
    const name = header("name");
    fireEvent.mouseDown(name, { button: 0, clientX: 350 });
    fireEvent.mouseMove(window, { clientX: 355 });
    fireEvent.mouseUp(window, { clientX: 355 });
    fireEvent.click(name);
    expect(name.querySelector(".sort-icon.active")).not.toBeNull();

    fireEvent.mouseDown(name, { button: 0, clientX: 350 });
    fireEvent.mouseMove(window, { clientX: 30 });
    expect(document.body.classList.contains("col-dragging")).toBe(true);
    expect(header("status").className).toContain("drop-before");
    fireEvent.mouseUp(window, { clientX: 30 });
    // A busy machine may take long to render the dropped column: the click
    // that ends the drag is still not a sort.
    const now = Date.now();
    const clock = vi.spyOn(Date, "now").mockReturnValue(now + 1000);
    fireEvent.click(header("name"));
    clock.mockRestore();
    expect(order().slice(0, 2)).toEqual(["name", "status"]);
    expect(header("name").querySelector(".sort-icon.active .lucide-arrow-up, .sort-icon.active")?.getAttribute("class")).toContain("arrow-up");
    expect(document.body.classList.contains("col-dragging")).toBe(false);
    // A drag released outside its header has no click: the next click sorts.
    fireEvent.mouseDown(header("name"), { button: 0, clientX: 50 });
    fireEvent.mouseMove(window, { clientX: 400 });
    fireEvent.mouseUp(window, { clientX: 400 });
    await new Promise((resolve) => setTimeout(resolve, CLICK_GUARD_MS + 50));
    fireEvent.click(header("name"));
    expect(header("name").querySelector(".sort-icon.active")?.getAttribute("class")).toContain("arrow-down");
  });
});
