import { afterEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { host } from "../../test/fakeHost";
import { fakeAdapter } from "../../test/fakeHost";
import { uiTexts } from "../../i18n/uiTexts";
import { EMPTY_DB_STATUS, type DbStatus } from "../../domain/dbStatus";
import { MacroWorkspace, type MacroWorkspaceProps } from "./MacroWorkspace";
import { EDITOR_STATE_KEY, readPosition, storePosition } from "./editorPositions";
import { LAST_MACRO_KEY } from "./lastMacroName";
import { newMacroTemplate } from "./macroNames";
import { commandsSent, EXAMPLE_CODE, macroStore } from "./testing/macroTestStore";

vi.mock("../../host/adapter", async () => (await import("../../test/fakeHost")).fakeAdapter);

const t = uiTexts.de;
const OPEN_DB: DbStatus = { ...EMPTY_DB_STATUS, activePath: "/db/tour.db", activeName: "tour" };

function renderEditor(over: Partial<MacroWorkspaceProps> = {}) {
  const props: MacroWorkspaceProps = {
    dbStatus: OPEN_DB,
    filteredGcCodes: ["GC1", "GC2"],
    selectedGcCodes: ["GC2"],
    totalCacheCount: 5,
    lang: "de",
    isActive: true,
    reloadToken: 0,
    selectMacroName: null,
    onSelectMacroConsumed: vi.fn(),
    onDatabaseMutated: vi.fn(async () => undefined),
    onApplyMacroFilter: vi.fn(),
    onToast: vi.fn(),
    ...over,
  };
  const view = render(<MacroWorkspace {...props} />);
  return { props, rerender: (next: Partial<MacroWorkspaceProps>) => view.rerender(<MacroWorkspace {...props} {...next} />) };
}

const area = () => screen.getByLabelText(t.macroEditorLabel) as HTMLTextAreaElement;
const nameField = () => document.getElementById("macro-name-input") as HTMLInputElement;
const listNames = () => [...document.querySelectorAll(".macro-list-entry")].map((li) => li.textContent);
const type = (text: string) => fireEvent.change(area(), { target: { value: text, selectionStart: text.length, selectionEnd: text.length } });
const click = (id: string) => fireEvent.click(document.getElementById(id)!);
const openEntry = (name: string) => fireEvent.click(document.querySelector(`[data-name="${name}"] .macro-list-open`)!);
const deleteEntry = (name: string) => fireEvent.click(document.querySelector(`[data-name="${name}"] .macro-list-delete`)!);
const loaded = async (name: string) => waitFor(() => expect(nameField().value).toBe(name));
const questions = () => fakeAdapter.message.mock.calls.map((c) => (c[1] as { title: string }).title);

afterEach(() => {
  fakeAdapter.message.mockClear();
  fakeAdapter.saveDialog.mockClear();
});

describe("MacroWorkspace loading", () => {
  it.each([
    ["the requested name", ["A", "B", "C"], "C", "B", "C"],
    ["the last opened one", ["A", "B"], null, "B", "B"],
    ["the first when the last is gone", ["A", "B"], null, "Z", "A"],
    ["exact names only", ["A", "b"], "B", null, "A"],
  ])("opens %s", async (_case, names, requested, last, expected) => {
    macroStore(names);
    if (last) window.localStorage.setItem(LAST_MACRO_KEY, last);
    const { props } = renderEditor({ selectMacroName: requested });
    await loaded(expected);
    expect(area().value).toBe(`// ${expected}\n`);
    expect(window.localStorage.getItem(LAST_MACRO_KEY)).toBe(expected);
    expect(props.onSelectMacroConsumed).toHaveBeenCalledTimes(requested ? 1 : 0);
  });

  it("an empty list gives the unsaved template and forgets the last name", async () => {
    macroStore([], { list_macros: () => [] });
    window.localStorage.setItem(LAST_MACRO_KEY, "Old");
    renderEditor();
    await loaded("Neues_Makro");
    expect(area().value).toBe(newMacroTemplate("de"));
    expect(window.localStorage.getItem(LAST_MACRO_KEY)).toBeNull();
    expect(screen.getByText(t.macroEmptyList)).toBeTruthy();
  });

  it("a failing list shows its text", async () => {
    macroStore([], { list_macros: () => { throw "Ordner fehlt"; } });
    const { props } = renderEditor();
    await waitFor(() => expect(props.onToast).toHaveBeenCalledWith("error", "Ordner fehlt"));
  });
});

describe("MacroWorkspace switching with and without unsaved changes", () => {
  it.each([
    ["open, saved", (n: string) => openEntry(n), false, null, "B"],
    ["open, unsaved, discarded", (n: string) => openEntry(n), true, true, "B"],
    ["open, unsaved, kept", (n: string) => openEntry(n), true, false, "A"],
    ["new, saved", () => click("macro-new-btn"), false, null, "Makro_1"],
    ["new, unsaved, kept", () => click("macro-new-btn"), true, false, "A"],
    ["example stored, unsaved, discarded", () => click("macro-example-btn"), true, true, "Beispiel_Makro"],
    ["example not stored, unsaved, kept", () => click("macro-gui-example-btn"), true, false, "A"],
  ])("%s", async (_case, act_, edit, answer, expected) => {
    const store = macroStore(["A", "B", "Beispiel_Makro"]);
    renderEditor();
    await loaded("A");
    if (edit) type("changed\n");
    if (answer !== null) host.dialogAnswers.push(answer);
    act_("B");
    await waitFor(() => expect(nameField().value).toBe(expected));
    await act(async () => undefined);
    expect(questions()).toEqual(answer === null ? [] : [t.macroUnsavedDiscardTitle]);
    if (answer === false) expect(area().value).toBe("changed\n");
    expect(store.args.filter(([c]) => c === "save_macro")).toEqual([]);
  });

  it("a click on the open entry does nothing", async () => {
    macroStore(["A"]);
    renderEditor();
    await loaded("A");
    type("x");
    openEntry("A");
    await act(async () => undefined);
    expect(questions()).toEqual([]);
    expect(area().value).toBe("x");
  });

  it("New picks the first free name, case-free", async () => {
    macroStore(["makro_1", "Makro_2"]);
    renderEditor();
    await loaded("makro_1");
    click("macro-new-btn");
    await loaded("Makro_3");
    expect(area().value).toBe(newMacroTemplate("de"));
    expect(listNames()).toEqual(["makro_1", "Makro_2"]);
  });

  it("an example not yet stored is saved, listed and opened with a toast", async () => {
    const store = macroStore(["A"]);
    const { props } = renderEditor();
    await loaded("A");
    click("macro-example-btn");
    await loaded("Beispiel_Makro");
    expect(area().value).toBe(EXAMPLE_CODE);
    expect(store.args).toEqual([["save_macro", { name: "Beispiel_Makro", code: EXAMPLE_CODE }]]);
    expect(props.onToast).toHaveBeenCalledWith("success", t.macroSavedToast("Beispiel_Makro"));
  });

  it("an import while the text is unsaved asks; kept, the import is listed and the text stays", async () => {
    const store = macroStore(["A"]);
    const { rerender, props } = renderEditor();
    await loaded("A");
    type("mine\n");
    store.list = [...store.list, { name: "Neu", path: "/m/Neu.rhai", code: "// neu\n", updatedAt: "" }];
    host.dialogAnswers.push(false);
    rerender({ reloadToken: 1, selectMacroName: "Neu" });
    await waitFor(() => expect(listNames()).toContain("Neu"));
    await act(async () => undefined);
    expect(questions()).toEqual([t.macroUnsavedDiscardTitle]);
    expect(area().value).toBe("mine\n");
    expect(props.onSelectMacroConsumed).toHaveBeenCalled();
    host.dialogAnswers.push(true);
    rerender({ reloadToken: 2, selectMacroName: "Neu" });
    await loaded("Neu");
  });
});

describe("MacroWorkspace save, rename, delete and export", () => {
  it.each([
    ["a blank name", "A", "  ", null, [], "  "],
    ["an unchanged name", "A", "A", null, [["save_macro", { name: "A", code: "edited" }]], "A"],
    ["a rename", "Tour", "Tour 2", null, [["save_macro", { name: "Tour 2", code: "edited" }], ["delete_macro", { name: "Tour" }]], "Tour 2"],
    ["a rename of the letter case only", "Tour", "tour", null, [["save_macro", { name: "tour", code: "edited" }], ["delete_macro", { name: "Tour" }]], "tour"],
    ["a slash in the name", "A", "a/b", null, [["save_macro", { name: "a/b", code: "edited" }], ["delete_macro", { name: "A" }]], "a_b"],
    ["a rename onto another macro, declined", "Tour", "B", false, [], "B"],
    ["a rename onto another macro, confirmed", "Tour", "B", true, [["save_macro", { name: "B", code: "edited" }], ["delete_macro", { name: "Tour" }]], "B"],
  ])("%s", async (_case, open, name, overwrite, sent, field) => {
    const store = macroStore(["B", open].filter((v, i, a) => a.indexOf(v) === i).sort());
    window.localStorage.setItem(LAST_MACRO_KEY, open);
    const { props } = renderEditor();
    await loaded(open);
    storePosition(window.localStorage, open, { selectionStart: 2, selectionEnd: 3, scrollTop: 0, scrollLeft: 0 });
    type("edited");
    fireEvent.change(nameField(), { target: { value: name } });
    if (overwrite !== null) host.dialogAnswers.push(overwrite);
    fireEvent.keyDown(area(), { key: "s", ctrlKey: true });
    await act(async () => undefined);
    await waitFor(() => expect(nameField().value).toBe(field));
    expect(store.args).toEqual(sent);
    expect(questions()).toEqual(overwrite === null ? [] : [t.macroOverwriteConfirmTitle]);
    if (name.trim() === "") expect(props.onToast).toHaveBeenCalledWith("error", t.macroErrNameRequired);
    if (sent.length > 1) {
      expect(listNames()).not.toContain(open);
      expect(readPosition(window.localStorage, open)).toBeNull();
      expect(readPosition(window.localStorage, field)).not.toBeNull();
      expect(props.onToast).toHaveBeenCalledWith("success", t.macroSavedToast(field));
    }
  });

  it("a failing save keeps the editor as it was", async () => {
    macroStore(["A"], { save_macro: () => { throw "Ungültiger Makroname."; } });
    const { props } = renderEditor();
    await loaded("A");
    type("edited");
    click("macro-save-btn");
    await waitFor(() => expect(props.onToast).toHaveBeenCalledWith("error", "Ungültiger Makroname."));
    expect(area().value).toBe("edited");
    expect(listNames()).toEqual(["A •"]);
  });

  it.each([
    ["the open one, others left", ["A", "B"], "A", true, "B", ["B"]],
    ["the last one brings the example back", ["A"], "A", true, "Beispiel_Makro", ["Beispiel_Makro"]],
    ["another one leaves the editor alone", ["A", "B"], "B", true, "A", ["A"]],
    ["nothing when declined", ["A", "B"], "A", false, "A", ["A", "B"]],
  ])("deleting %s", async (_case, names, target, confirm, open, left) => {
    macroStore(names);
    storePosition(window.localStorage, target, { selectionStart: 1, selectionEnd: 1, scrollTop: 0, scrollLeft: 0 });
    renderEditor();
    await loaded("A");
    host.dialogAnswers.push(confirm);
    deleteEntry(target);
    await waitFor(() => expect(listNames()).toEqual(left));
    await loaded(open);
    expect(questions()).toEqual([t.macroDeleteConfirmTitle]);
    expect(readPosition(window.localStorage, target) === null).toBe(confirm);
  });

  it.each([
    ["a chosen path", "/out/A.rhai", [["export_macro_file", { path: "/out/A.rhai", code: "edited" }]]],
    ["a cancelled dialog", null, []],
  ])("export with %s", async (_case, path, sent) => {
    const store = macroStore(["A"]);
    const { props } = renderEditor();
    await loaded("A");
    type("edited");
    fireEvent.change(nameField(), { target: { value: 'x:y.RHAI' } });
    host.dialogAnswers.push(path);
    click("macro-export-btn");
    await act(async () => undefined);
    expect(fakeAdapter.saveDialog).toHaveBeenCalledWith({
      title: t.macroExportDialogTitle,
      defaultPath: "x_y.rhai",
      filters: [{ name: t.macroFilterName, extensions: ["rhai"] }],
    });
    expect(store.args).toEqual(sent);
    expect(props.onToast).toHaveBeenCalledTimes(path ? 1 : 0);
  });
});

const runResult = (over: Record<string, unknown> = {}) => ({
  success: true,
  dryRun: false,
  output: ["hallo"],
  error: null,
  errorLine: null,
  cachesUpdated: 0,
  cachesDeleted: 0,
  durationMs: 7,
  changedGcCodes: [],
  deletedGcCodes: [],
  ...over,
});

describe("MacroWorkspace run flow", () => {
  it("with no collection both buttons are off and Ctrl+Enter says why", async () => {
    macroStore(["A"]);
    const { props } = renderEditor({ dbStatus: EMPTY_DB_STATUS });
    await loaded("A");
    expect((document.getElementById("macro-run-btn") as HTMLButtonElement).disabled).toBe(true);
    expect((document.getElementById("macro-dry-run-btn") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(area(), { key: "Enter", ctrlKey: true });
    expect(props.onToast).toHaveBeenCalledWith("error", t.errNoActiveDb);
    expect(screen.getByText(t.noDbSelected)).toBeTruthy();
  });

  it("a blank text runs nothing", async () => {
    macroStore(["A"]);
    renderEditor();
    await loaded("A");
    type("   \n");
    fireEvent.keyDown(area(), { key: "Enter", ctrlKey: true });
    await act(async () => undefined);
    expect(commandsSent()).toEqual([]);
  });

  it.each([
    ["a safe browser call runs at once", "browser_open(\"x\");", false, null, [false]],
    ["a privileged call, cancelled", "browser_text();", true, "cancel", []],
    ["a privileged call, confirmed", "browser_text();", true, "confirm", [true]],
  ])("%s", async (_case, code, privileged, choice, allowed) => {
    const runs: unknown[] = [];
    macroStore(["A"], {
      inspect_macro_capabilities: () => ({ usesPrivilegedBrowser: privileged, privilegedBrowserCalls: privileged ? ["browser_text"] : [] }),
      run_macro: (args) => {
        runs.push(args?.allowBrowserControl);
        return runResult({ dryRun: true });
      },
    });
    renderEditor();
    await loaded("A");
    type(code);
    click("macro-dry-run-btn");
    await act(async () => undefined);
    if (privileged) {
      expect(screen.getByText("browser_text()")).toBeTruthy();
      fireEvent.click(choice === "confirm" ? screen.getByText(t.macroBrowserRiskConfirmDryBtn) : screen.getByText(t.cancel));
      await act(async () => undefined);
      expect(screen.queryByText(t.macroBrowserRiskTitle)).toBeNull();
    }
    await waitFor(() => expect(runs).toEqual(allowed));
  });

  it.each([
    ["a dry run never reloads or applies", { dryRun: true, cachesUpdated: 3, filterAction: { clearFilter: true } }, true, false, false, t.macroDryRunToast(3, 0)],
    ["a committed change reloads, then applies", { cachesUpdated: 2, cachesDeleted: 1, filterAction: { clearFilter: true } }, false, true, true, t.macroRunToast(2, 1)],
    ["a committed run without changes still applies", { filterAction: { searchText: "x", clearFilter: false } }, false, false, true, t.macroRunToast(0, 0)],
    ["a failed run only shows in the console", { success: false, error: "Boom", errorLine: 2, output: [] }, false, false, false, null],
  ])("%s", async (_case, result, dryRun, reloads, applies, toast) => {
    const order: string[] = [];
    let sent: Record<string, unknown> | undefined;
    macroStore(["A"], {
      run_macro: (args) => {
        sent = args;
        return runResult(result);
      },
    });
    const { props } = renderEditor({
      onDatabaseMutated: vi.fn(async () => {
        order.push("mutated");
      }),
      onApplyMacroFilter: vi.fn(() => {
        order.push("filter");
      }),
    });
    await loaded("A");
    type("print(1);\nfoo(\n");
    click(dryRun ? "macro-dry-run-btn" : "macro-run-btn");
    await waitFor(() => expect(document.querySelector(".macro-status-pill")).not.toBeNull());
    expect(sent).toEqual({ code: "print(1);\nfoo(\n", dryRun, filteredGcCodes: ["GC1", "GC2"], selectedGcCodes: ["GC2"], allowBrowserControl: false });
    expect(order).toEqual([...(reloads ? ["mutated"] : []), ...(applies ? ["filter"] : [])]);
    if (toast) expect(props.onToast).toHaveBeenCalledWith("success", toast);
    else expect(props.onToast).not.toHaveBeenCalled();
    if ((result as { success?: boolean }).success === false) {
      expect(screen.getByText("Zeile 2: Boom")).toBeTruthy();
      expect(document.querySelector(".macro-line-error")?.textContent).toBe("2");
    }
  });

  it("a failing command shows its text and frees the buttons", async () => {
    macroStore(["A"], { run_macro: () => { throw "Datenbank gesperrt"; } });
    const { props } = renderEditor();
    await loaded("A");
    click("macro-run-btn");
    await waitFor(() => expect(props.onToast).toHaveBeenCalledWith("error", "Datenbank gesperrt"));
    expect((document.getElementById("macro-run-btn") as HTMLButtonElement).disabled).toBe(false);
  });

  it("the console shows output, clears, and the scope badge counts", async () => {
    macroStore(["A"], { run_macro: () => runResult({ output: ["a", "b"] }) });
    renderEditor();
    await loaded("A");
    expect(screen.getByText(`tour · ${t.macroScopeCounts(2, 5, 1)}`)).toBeTruthy();
    click("macro-run-btn");
    await waitFor(() => expect(document.querySelector(".macro-console-output")?.textContent).toBe("a\nb"));
    expect(screen.getByText(t.macroStatSummary(0, 0, 7))).toBeTruthy();
    fireEvent.click(screen.getByText(t.macroClearConsole));
    expect(screen.getByText(t.macroConsoleHint)).toBeTruthy();
  });
});

describe("MacroWorkspace typing and undo", () => {
  it("groups quick typing, splits on a pause, a paste and Enter", async () => {
    macroStore(["A"], {});
    let now = 1000;
    const spy = vi.spyOn(Date, "now").mockImplementation(() => now);
    renderEditor();
    await loaded("A");
    const steps: Array<[string, number]> = [
      ["// A\na", 0], ["// A\nab", 100], ["// A\nabc", 100], // one group
      ["// A\nabcd", 600], // pause
      ["// A\nabcd pasted", 10], // paste
      ["// A\nabcd pasted\n", 10], // Enter
    ];
    for (const [text, dt] of steps) {
      now += dt;
      type(text);
    }
    const undoTo: string[] = [];
    for (let i = 0; i < 4; i++) {
      fireEvent.keyDown(area(), { key: "z", ctrlKey: true });
      undoTo.push(area().value);
    }
    expect(undoTo).toEqual(["// A\nabcd pasted", "// A\nabcd", "// A\nabc", "// A\n"]);
    expect((document.getElementById("macro-undo-btn") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(area(), { key: "y", ctrlKey: true });
    expect(area().value).toBe("// A\nabc");
    spy.mockRestore();
  });

  it("Tab inserts two spaces as its own step", async () => {
    macroStore(["A"]);
    renderEditor();
    await loaded("A");
    area().setSelectionRange(0, 0);
    fireEvent.keyDown(area(), { key: "Tab" });
    expect(area().value).toBe("  // A\n");
    expect(area().selectionStart).toBe(2);
    fireEvent.click(document.getElementById("macro-undo-btn")!);
    expect(area().value).toBe("// A\n");
  });

  it("a snippet from the help goes in place of the selection, and the button says so for a second", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    macroStore(["A"]);
    renderEditor();
    await loaded("A");
    area().setSelectionRange(0, 5);
    fireEvent.change(document.getElementById("macro-help-search")!, { target: { value: "clear_selection" } });
    fireEvent.click(screen.getByText(t.macroInsertShort));
    expect(area().value).toBe("clear_selection();\n");
    expect(screen.getByText(t.macroInsertedShort)).toBeTruthy();
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.getByText(t.macroInsertShort)).toBeTruthy();
    vi.useRealTimers();
  });

  it("restores the stored position of a macro when it opens", async () => {
    macroStore(["A"], { list_macros: () => [{ name: "A", path: "", code: "abcdef", updatedAt: "" }] });
    window.localStorage.setItem(EDITOR_STATE_KEY, JSON.stringify({ A: { selectionStart: 2, selectionEnd: 99, scrollTop: 0, scrollLeft: 0 } }));
    renderEditor();
    await loaded("A");
    await waitFor(() => expect([area().selectionStart, area().selectionEnd]).toEqual([2, 6]));
  });
});
