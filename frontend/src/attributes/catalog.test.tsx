import { describe, expect, it } from "vitest";
import { render } from "@testing-library/react";
import { AttributeIcon } from "./AttributeIcon";
import { attributeCatalog, attributeCategories, attributeName, findAttribute } from "./catalog";

describe("attributeCatalog", () => {
  it("holds 70 entries with the ids 1-72 except 16 and 68", () => {
    const ids = attributeCatalog.map((e) => e.id).sort((a, b) => a - b);
    const expected = Array.from({ length: 72 }, (_, i) => i + 1).filter((id) => id !== 16 && id !== 68);
    expect(ids).toEqual(expected);
  });

  it("groups the entries in category order with the given sizes", () => {
    const counts = attributeCategories.map((c) => attributeCatalog.filter((e) => e.category === c).length);
    expect(counts).toEqual([28, 10, 11, 11, 10]);
    const order = attributeCatalog.map((e) => attributeCategories.indexOf(e.category));
    expect(order).toEqual([...order].sort((a, b) => a - b));
  });

  it("writes the English name back and knows which attributes have a no form", () => {
    for (const e of attributeCatalog) expect(e.gpxName).toBe(e.en);
    const yesOnly = attributeCatalog.filter((e) => !e.hasNo).map((e) => e.id).sort((a, b) => a - b);
    expect(yesOnly).toEqual([2, 11, 12, 18, 19, 20, 21, 22, 23, 26, 39, 42, 43, 45, 61, 67, 69, 70, 71, 72]);
    expect(attributeCatalog.filter((e) => e.category === "equipment").every((e) => e.hasNo)).toBe(true);
  });

  it.each([
    [42, "de", "Wartung erforderlich"],
    [42, "en", "Needs maintenance"],
    [16, "de", "#16"],
    [999, "en", "#16"],
  ])("attributeName(%i, %s)", (id, lang, name) => {
    expect(attributeName(id, "#16", lang)).toBe(name);
  });

  it("finds entries by id", () => {
    expect(findAttribute(52)?.en).toBe("Night cache");
    expect(findAttribute(68)).toBeUndefined();
  });
});

describe("AttributeIcon", () => {
  it.each([
    [20, 12],
    [34, 20],
    [30, 18],
    [10, 12],
  ])("a tile of %i px draws a %i px glyph", (size, glyph) => {
    const { container } = render(<AttributeIcon id={1} size={size} />);
    const svg = container.querySelector("svg")!;
    expect(svg.getAttribute("width")).toBe(String(glyph));
  });

  it("marks the three states and slashes the no state", () => {
    const { container } = render(
      <>
        <AttributeIcon id={52} inc />
        <AttributeIcon id={52} inc={false} />
        <AttributeIcon id={52} />
      </>,
    );
    const tiles = container.querySelectorAll(".attr-icon-tile");
    expect([...tiles].map((t) => t.classList[1])).toEqual(["attr-icon-yes", "attr-icon-no", "attr-icon-neutral"]);
    expect(tiles[1].querySelector(".attr-icon-slash")).not.toBeNull();
    expect(tiles[0].querySelector(".attr-icon-slash")).toBeNull();
  });

  it("draws text glyphs and the question mark for unknown ids", () => {
    const { container } = render(
      <>
        <AttributeIcon id={55} />
        <AttributeIcon id={16} />
      </>,
    );
    const [km, unknown] = container.querySelectorAll(".attr-icon-tile");
    expect(km.querySelector(".attr-svg-text-main")?.textContent).toBe("<1");
    expect(km.querySelector(".attr-svg-text-sub")?.textContent).toBe("km");
    expect(unknown.querySelector("svg")?.getAttribute("class")).toContain("circle-question-mark");
  });
});
