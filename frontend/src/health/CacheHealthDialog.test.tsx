import { describe, expect, it } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { CacheHealthDialog, type CacheHealthDialogProps } from "./CacheHealthDialog";
import { testCache } from "../domain/testCache";
import { countActiveFilters } from "../filter/compareFilters";
import { newDefaultFilter, type FilterState } from "../filter/filterState";
import { uiTexts } from "../i18n/uiTexts";

const t = uiTexts.de;

type HarnessProps = CacheHealthDialogProps & { open?: boolean };
const Harness = ({ open = true, ...props }: HarnessProps) => (open ? <CacheHealthDialog {...props} /> : null);

function setup(patch: Partial<HarnessProps> = {}) {
  const calls = { filters: [] as FilterState[], shown: [] as string[], closed: 0 };
  const props: HarnessProps = {
    dbName: "Harz",
    allCaches: [],
    filteredCaches: [],
    isFiltered: false,
    onApplyFilter: (f) => calls.filters.push(f),
    onShowInTable: (code) => calls.shown.push(code),
    onClose: () => (calls.closed += 1),
    ...patch,
  };
  const view = render(<Harness {...props} />);
  return { ...view, calls, props };
}

const card = (container: HTMLElement, id: string) => container.querySelector(`[data-card="${id}"]`) as HTMLElement;
const dnfCaches = (n: number, streak = 3) => Array.from({ length: n }, (_, i) => testCache({ gcCode: `GC${100 + i}`, consecutiveDnfCount: streak, lat: 50 + i / 100 }));

describe("CacheHealthDialog", () => {
  it("reports an empty list as clean, 100 % without warnings, every card disabled", () => {
    const { container } = setup();
    expect(screen.getByText(t.healthAllGoodTitle)).toBeTruthy();
    expect(screen.getByText(t.healthCleanPercent("100"))).toBeTruthy();
    expect(screen.getByText(`${t.healthModalTitle} · Harz`)).toBeTruthy();
    expect(container.querySelectorAll(".db-health-card")).toHaveLength(9);
    expect(container.querySelectorAll(".db-health-card.tone-clean")).toHaveLength(9);
    expect(container.querySelectorAll(".db-health-card-toggle:not(:disabled)")).toHaveLength(0);
  });

  it("lists the first 50 of 53 caches with the note for the rest, one card open at a time", () => {
    const caches = [...dnfCaches(53), testCache({ gcCode: "GCM", hasNeedsMaintenance: true })];
    const { container } = setup({ allCaches: caches });
    expect(screen.getByText(t.healthIssuesSummary(54, 54))).toBeTruthy();
    expect(screen.getByText(t.healthCleanPercent("0"))).toBeTruthy();
    fireEvent.click(card(container, "dnf").querySelector(".db-health-card-toggle")!);
    expect(card(container, "dnf").querySelectorAll(".db-health-cache-row")).toHaveLength(50);
    expect(screen.getByText(t.healthMoreNote(3))).toBeTruthy();
    expect(card(container, "dnf").querySelector(".db-health-detail")!.textContent).toBe("3× DNF");
    fireEvent.click(card(container, "maint").querySelector(".db-health-card-toggle")!);
    expect(card(container, "dnf").querySelector(".db-health-card-list")).toBeNull();
    expect(card(container, "maint").querySelectorAll(".db-health-cache-row")).toHaveLength(1);
  });

  it("opens on the filtered scope while a filter is active and hides the switch without one", () => {
    const all = dnfCaches(4);
    const { container, rerender, props } = setup({ allCaches: all, filteredCaches: all.slice(0, 1), isFiltered: true });
    expect(screen.getByText(t.healthScopeFiltered(1)).className).toContain("active");
    expect(card(container, "dnf").querySelector(".db-health-count-badge")!.textContent).toBe("1");
    fireEvent.click(screen.getByText(t.healthScopeAll(4)));
    expect(card(container, "dnf").querySelector(".db-health-count-badge")!.textContent).toBe("4");
    rerender(<Harness {...props} isFiltered={false} />);
    expect(container.querySelector(".segmented-control")).toBeNull();
    expect(card(container, "dnf").querySelector(".db-health-count-badge")!.textContent).toBe("4");
  });

  it("'Filtern' on the DNF card at threshold 3 sets a whole new filter with only that section, and closes", () => {
    const { container, calls } = setup({ allCaches: dnfCaches(2, 3), filteredCaches: dnfCaches(1, 3), isFiltered: true });
    fireEvent.change(screen.getByLabelText(t.healthThreshDnf), { target: { value: "3" } });
    expect(screen.getByText(t.healthCardDnfTitle(3))).toBeTruthy();
    fireEvent.click(card(container, "dnf").querySelector(".db-health-card-actions button")!);
    expect(calls.filters).toHaveLength(1);
    expect(calls.filters[0]).toEqual({ ...newDefaultFilter(), minConsecutiveDnfs: 3 });
    expect(countActiveFilters(calls.filters[0])).toBe(1);
    expect(calls.closed).toBe(1);
  });

  it("keeps the thresholds across closing and reopening", () => {
    const { rerender, props } = setup({ allCaches: dnfCaches(1) });
    fireEvent.change(screen.getByLabelText(t.healthThreshUnfound), { target: { value: "730" } });
    rerender(<Harness {...props} open={false} />);
    expect(screen.queryByRole("dialog")).toBeNull();
    rerender(<Harness {...props} open />);
    expect((screen.getByLabelText(t.healthThreshUnfound) as HTMLSelectElement).value).toBe("730");
  });

  it("shows a cache in the table and closes; groups of identical positions are listed with their size", () => {
    const caches = [testCache({ gcCode: "GCA", lat: 51, lon: 10 }), testCache({ gcCode: "GCB", lat: 51, lon: 10 })];
    const { container, calls } = setup({ allCaches: caches });
    fireEvent.click(card(container, "duplicates").querySelector(".db-health-card-toggle")!);
    expect(container.querySelector(".db-health-dup-coord")!.textContent).toBe("N 51° 00.000  E 010° 00.000 (2)");
    expect(card(container, "duplicates").querySelector(".db-health-card-actions button")).toBeNull();
    fireEvent.click(screen.getAllByLabelText(t.healthJumpToCache)[1]);
    expect(calls.shown).toEqual(["GCB"]);
    expect(calls.closed).toBe(1);
  });

  it.each([
    ["Escape", () => fireEvent.keyDown(window, { key: "Escape" })],
    ["the backdrop", () => fireEvent.mouseDown(document.querySelector(".modal-backdrop")!)],
    ["the footer button", () => fireEvent.click(document.querySelector(".modal-footer button")!)],
  ])("closes on %s", (_name, act) => {
    const { calls } = setup();
    act();
    expect(calls.closed).toBe(1);
  });
});
