import { describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { uiTexts } from "../../i18n/uiTexts";
import { EMPTY_DB_STATUS } from "../../domain/dbStatus";
import { MacroWorkspace } from "./MacroWorkspace";
import { macroStore } from "./testing/macroTestStore";

vi.mock("../../host/adapter", async () => (await import("../../test/fakeHost")).fakeAdapter);

const t = uiTexts.de;
const CODE = "let a_old = 1;\nlet b_old = a_old;\nprint(cache);\n";

async function setup(onToast = vi.fn()) {
  macroStore([], { list_macros: () => [{ name: "A", path: "", code: CODE, updatedAt: "" }] });
  render(
    <MacroWorkspace
      dbStatus={EMPTY_DB_STATUS}
      filteredGcCodes={[]}
      selectedGcCodes={[]}
      totalCacheCount={0}
      lang="de"
      isActive
      reloadToken={0}
      selectMacroName={null}
      onSelectMacroConsumed={() => undefined}
      onDatabaseMutated={() => undefined}
      onApplyMacroFilter={() => undefined}
      onToast={onToast}
    />,
  );
  await waitFor(() => expect((screen.getByLabelText(t.macroEditorLabel) as HTMLTextAreaElement).value).toBe(CODE));
  return onToast;
}

const area = () => screen.getByLabelText(t.macroEditorLabel) as HTMLTextAreaElement;
const findInput = () => document.getElementById("macro-find-input") as HTMLInputElement;
const counter = () => document.querySelector(".macro-find-counter");
const marks = () => [...document.querySelectorAll(".macro-find-layer mark")].map((m) => m.textContent);

describe("the find bar in the editor", () => {
  it("Ctrl+F takes a short one-line selection, counts and marks the matches", async () => {
    await setup();
    area().focus();
    area().setSelectionRange(4, 9); // "a_old"
    fireEvent.keyDown(window, { key: "f", ctrlKey: true });
    await waitFor(() => expect(findInput().value).toBe("a_old"));
    expect(counter()?.textContent).toBe("1 / 2");
    expect(marks()).toEqual(["a_old", "a_old"]);
    fireEvent.keyDown(findInput(), { key: "Enter" });
    expect(counter()?.textContent).toBe("2 / 2");
    fireEvent.keyDown(window, { key: "F3", shiftKey: true });
    expect(counter()?.textContent).toBe("1 / 2");
  });

  it("a selection across lines is not taken; nothing found says so", async () => {
    await setup();
    area().focus();
    area().setSelectionRange(0, 20);
    fireEvent.keyDown(window, { key: "f", ctrlKey: true });
    await waitFor(() => expect(findInput()).toBeTruthy());
    expect(findInput().value).toBe("");
    expect(counter()).toBeNull();
    fireEvent.change(findInput(), { target: { value: "zzz" } });
    expect(counter()?.textContent).toBe(t.macroFindNoResults);
  });

  it("an invalid expression is marked with the engine's message and blocks replacing", async () => {
    await setup();
    fireEvent.keyDown(window, { key: "h", ctrlKey: true });
    await waitFor(() => expect(findInput()).toBeTruthy());
    fireEvent.click(screen.getByTitle(t.macroFindRegex));
    fireEvent.change(findInput(), { target: { value: "(" } });
    expect(counter()?.textContent).toBe(t.macroFindInvalidRegex);
    expect(counter()?.getAttribute("title")).not.toBe("");
    expect((screen.getByText(t.macroReplaceAllBtn) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByText(t.macroReplaceBtn) as HTMLButtonElement).disabled).toBe(true);
  });

  it("replace all with a group reference is one change with a toast; undo brings the text back", async () => {
    const onToast = await setup();
    fireEvent.keyDown(window, { key: "h", ctrlKey: true });
    await waitFor(() => expect(findInput()).toBeTruthy());
    fireEvent.click(screen.getByTitle(t.macroFindRegex));
    fireEvent.change(findInput(), { target: { value: "(\\w)_old" } });
    fireEvent.change(document.getElementById("macro-replace-input")!, { target: { value: "$1_new" } });
    fireEvent.click(screen.getByText(t.macroReplaceAllBtn));
    expect(area().value).toBe("let a_new = 1;\nlet b_new = a_new;\nprint(cache);\n");
    expect(onToast).toHaveBeenCalledWith("success", t.macroReplacedAllToast(3));
    fireEvent.keyDown(area(), { key: "z", ctrlKey: true });
    expect(area().value).toBe(CODE);
  });

  it("replace takes the current match and moves on; Escape closes the bar with the match selected", async () => {
    await setup();
    fireEvent.keyDown(window, { key: "h", ctrlKey: true });
    await waitFor(() => expect(findInput()).toBeTruthy());
    fireEvent.change(findInput(), { target: { value: "old" } });
    fireEvent.change(document.getElementById("macro-replace-input")!, { target: { value: "x" } });
    fireEvent.click(screen.getByText(t.macroReplaceBtn));
    expect(area().value).toBe("let a_x = 1;\nlet b_old = a_old;\nprint(cache);\n");
    expect(counter()?.textContent).toBe("1 / 2");
    findInput().focus();
    fireEvent.keyDown(window, { key: "Escape" });
    await act(async () => undefined);
    expect(document.getElementById("macro-find-bar")).toBeNull();
    expect(area().value.slice(area().selectionStart, area().selectionEnd)).toBe("old");
  });

  it("whole word does not match inside a longer name", async () => {
    await setup();
    fireEvent.keyDown(window, { key: "f", ctrlKey: true });
    await waitFor(() => expect(findInput()).toBeTruthy());
    fireEvent.change(findInput(), { target: { value: "old" } });
    expect(counter()?.textContent).toBe("1 / 3");
    fireEvent.click(screen.getByTitle(t.macroFindWholeWord));
    expect(counter()?.textContent).toBe(t.macroFindNoResults);
  });
});
