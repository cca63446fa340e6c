import { describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { uiTexts } from "../i18n/uiTexts";
import { AttributePicker } from "./AttributePicker";

describe("AttributePicker", () => {
  it("hands the cycled selection to onChange and shows the chips of the selection", () => {
    const onChange = vi.fn();
    const { container } = render(
      <AttributePicker selected={[{ attributeId: 52, inc: true }, { attributeId: 16, inc: false }]} onChange={onChange} lang="de" t={uiTexts.de} />,
    );
    const chips = container.querySelectorAll(".attr-chip");
    expect([...chips].map((c) => c.textContent)).toEqual(["Nachtcache", "#16"]);
    expect(chips[1].className).toContain("exc");
    fireEvent.click(container.querySelector('[data-attr-id="52"]')!);
    expect(onChange).toHaveBeenLastCalledWith([{ attributeId: 52, inc: false }, { attributeId: 16, inc: false }]);
    fireEvent.click(chips[1].querySelector(".attr-chip-remove")!);
    expect(onChange).toHaveBeenLastCalledWith([{ attributeId: 52, inc: true }]);
    expect(container.querySelector('[data-attr-id="16"]')).toBeNull();
  });

  it("labels buttons with their state and shows counts above zero only", () => {
    const { container } = render(
      <AttributePicker selected={[{ attributeId: 1, inc: false }]} onChange={() => {}} countsById={new Map([[1, 4], [6, 0]])} lang="en" t={uiTexts.en} />,
    );
    const dogs = container.querySelector('[data-attr-id="1"]')!;
    expect(dogs.getAttribute("aria-label")).toBe("Dogs (No)");
    expect(dogs.querySelector(".attr-icon-count")?.textContent).toBe("4");
    expect(container.querySelector('[data-attr-id="6"] .attr-icon-count')).toBeNull();
    expect(container.querySelector('[data-attr-id="6"]')!.getAttribute("aria-label")).toBe("Recommended for kids");
  });

  it("shows the hovered attribute and the hint otherwise", () => {
    const { container } = render(
      <AttributePicker selected={[{ attributeId: 1, inc: true }]} onChange={() => {}} countsById={new Map([[1, 3]])} lang="de" t={uiTexts.de} />,
    );
    const bar = () => container.querySelector(".attr-hover-bar")!;
    expect(bar().textContent).toBe(uiTexts.de.filterAttrHint);
    const dogs = container.querySelector('[data-attr-id="1"]')!;
    fireEvent.mouseEnter(dogs);
    expect(bar().querySelector(".attr-hover-name")?.textContent).toBe("Hunde erlaubt");
    expect(bar().querySelector(".attr-hover-state.yes")?.textContent).toBe("Ja");
    expect(bar().querySelector(".filter-pill-count")?.textContent).toBe("(3)");
    fireEvent.mouseLeave(container.querySelector('[data-attr-id="6"]')!); // another button: no change
    expect(bar().querySelector(".attr-hover-name")).not.toBeNull();
    fireEvent.mouseLeave(dogs);
    expect(bar().textContent).toBe(uiTexts.de.filterAttrHint);
  });

  it("filters by the search and clears it", () => {
    const { container } = render(<AttributePicker selected={[]} onChange={() => {}} lang="de" t={uiTexts.de} />);
    fireEvent.change(screen.getByPlaceholderText(uiTexts.de.filterAttrSearchPlaceholder), { target: { value: "uv" } });
    expect([...container.querySelectorAll(".attr-icon-btn")].map((b) => b.getAttribute("data-attr-id"))).toEqual(["48"]);
    fireEvent.click(screen.getByTitle(uiTexts.de.clearSearch));
    expect(container.querySelectorAll(".attr-icon-btn")).toHaveLength(70);
  });
});
