import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { MacroUiDialog } from "./MacroUiDialog";
import { TextsProvider } from "../../ui/context/TextsProvider";
import type { MacroUiField, MacroUiRequest, MacroUiResponse } from "./macroUiTypes";

const field = (over: Partial<MacroUiField>): MacroUiField => ({
  type: "text",
  id: "f",
  label: "",
  description: null,
  placeholder: null,
  value: "",
  options: [],
  min: null,
  max: null,
  step: null,
  required: false,
  ...over,
});

const request = (over: Partial<MacroUiRequest> = {}): MacroUiRequest => ({
  requestId: "macro_ui_1",
  title: "Titel",
  description: null,
  width: null,
  fields: [],
  buttons: [
    { id: "cancel", label: "Abbrechen", variant: "secondary", cancel: true },
    { id: "ok", label: "OK", variant: "primary", cancel: false },
  ],
  dryRun: false,
  ...over,
});

const button = (label: string) => screen.getByRole("button", { name: label });

describe("MacroUiDialog", () => {
  let onRespond: Mock<(id: string, response: MacroUiResponse) => void>;
  beforeEach(() => {
    onRespond = vi.fn<(id: string, response: MacroUiResponse) => void>();
  });
  afterEach(() => vi.useRealTimers());

  const show = (r: MacroUiRequest, lang: "de" | "en" = "de") =>
    render(
      <TextsProvider lang={lang}>
        <MacroUiDialog request={r} onRespond={onRespond} />
      </TextsProvider>,
    );

  it("answers the values by field type, leaving out display-only boxes", () => {
    show(
      request({
        fields: [
          field({ type: "heading", id: "h", label: "Kopf" }),
          field({ type: "text_info", id: "ti", label: "Hinweis" }),
          field({ type: "label", id: "lb", label: "Etikett" }),
          field({ type: "text", id: "name", value: "Anna" }),
          field({ type: "number", id: "n1", value: 25 }),
          field({ type: "number", id: "n2", value: null }),
          field({ type: "number", id: "n3", value: "abc" }),
          field({ type: "checkbox", id: "c1", value: [] }),
          field({ type: "checkbox", id: "c2", value: 0 }),
          field({ type: "select", id: "s", value: null, options: [{ value: "a", label: "A" }, { value: "b", label: "B" }] }),
          field({ type: "radio", id: "r", value: "b", options: [{ value: "a", label: "A" }, { value: "b", label: "B" }] }),
          field({ type: "text", id: "name", value: "zweiter" }),
        ],
      }),
    );
    fireEvent.change(document.getElementById("macro-ui-n2")!, { target: { value: "3.5" } });
    fireEvent.click(button("OK"));
    expect(onRespond).toHaveBeenCalledWith("macro_ui_1", {
      cancelled: false,
      button: "ok",
      values: { name: "zweiter", n1: 25, n2: 3.5, n3: 0, c1: true, c2: false, s: "a", r: "b" },
    });
  });

  it("refuses a blank required field with its label, then its id; a cancel button answers at once", () => {
    show(
      request({
        fields: [
          field({ id: "tag", label: "Markierung", value: "  ", required: true }),
          field({ type: "info", id: "i", label: "x", required: true }),
          field({ type: "checkbox", id: "box", required: true }),
        ],
      }),
    );
    fireEvent.click(button("OK"));
    expect(screen.getByText("Bitte das Pflichtfeld „Markierung“ ausfüllen.")).toBeTruthy();
    expect(onRespond).not.toHaveBeenCalled();
    fireEvent.change(document.getElementById("macro-ui-tag")!, { target: { value: "x" } });
    fireEvent.click(button("OK"));
    expect(screen.getByText("Bitte das Pflichtfeld „box“ ausfüllen.")).toBeTruthy();
    fireEvent.click(button("Abbrechen"));
    expect(onRespond).toHaveBeenCalledWith("macro_ui_1", { cancelled: true, button: "cancel", values: {} });
  });

  it("has the English required-field text", () => {
    show(request({ fields: [field({ id: "a", label: "Name", required: true })] }), "en");
    fireEvent.click(button("OK"));
    expect(screen.getByText('Please fill in the required field "Name".')).toBeTruthy();
  });

  it("Escape, the close button and the backdrop dismiss; Enter presses the first primary button", () => {
    const r = request({
      buttons: [
        { id: "count", label: "Zählen", variant: "secondary", cancel: false },
        { id: "go", label: "Los", variant: "primary", cancel: false },
      ],
      fields: [field({ id: "t" }), field({ type: "textarea", id: "long" })],
    });
    show(r);
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.click(screen.getByTitle("Schließen"));
    fireEvent.mouseDown(document.querySelector(".macro-ui-backdrop")!);
    expect(onRespond.mock.calls.map((c) => c[1].button)).toEqual(["cancel", "cancel", "cancel"]);
    onRespond.mockClear();
    (document.getElementById("macro-ui-long") as HTMLTextAreaElement).focus();
    fireEvent.keyDown(window, { key: "Enter" });
    expect(onRespond).not.toHaveBeenCalled();
    (document.getElementById("macro-ui-t") as HTMLInputElement).focus();
    fireEvent.keyDown(window, { key: "Enter" });
    expect(onRespond).toHaveBeenCalledWith("macro_ui_1", { cancelled: false, button: "go", values: { t: "", long: "" } });
  });

  it("shows the dry-run badge and the width", () => {
    show(request({ dryRun: true, width: 600, fields: [field({ type: "date", id: "d" })] }));
    expect(screen.getByText("Testlauf")).toBeTruthy();
    expect((document.querySelector(".macro-ui-modal") as HTMLElement).style.width).toBe("600px");
  });

  // On opening the first field that takes input has the focus, whatever its kind; headings, boxes and dividers take none.
  const options = [{ value: "a", label: "A" }, { value: "b", label: "B" }];
  it.each<[string, MacroUiField[], string]>([
    ["a check box", [field({ type: "heading", label: "Kopf" }), field({ type: "checkbox", id: "c" }), field({ type: "date", id: "d" })], "macro-ui-c"],
    ["a radio group on its checked option", [field({ type: "divider" }), field({ type: "radio", id: "r", options, value: "b" }), field({ type: "select", id: "s", options })], "b"],
    ["a radio group without a choice on its first option", [field({ type: "info", label: "Hinweis" }), field({ type: "radio", id: "r", options, value: "" })], "a"],
    ["a text input", [field({ type: "text", id: "t" }), field({ type: "checkbox", id: "c" })], "macro-ui-t"],
  ])("focuses %s when it is the first field", (_name, fields, focused) => {
    show(request({ fields }));
    const active = document.activeElement as HTMLInputElement;
    expect(active.type === "radio" ? active.value : active.id).toBe(focused);
  });

  it("a width of 0 or none keeps the stylesheet's default and no badge", () => {
    show(request({ width: 0 }));
    expect((document.querySelector(".macro-ui-modal") as HTMLElement).style.width).toBe("");
    expect(screen.queryByText("Testlauf")).toBeNull();
  });
});
