import { describe, expect, it } from "vitest";
import { globalKeyAction, keepsNativeContextMenu, type KeyPress } from "./globalKeys";

const press = (key: string, mods: Partial<KeyPress> = {}): KeyPress => ({ key, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...mods });

describe("globalKeyAction", () => {
  it.each<[string, KeyPress, string]>([
    ["Ctrl+F", press("f", { ctrlKey: true }), "search"],
    ["Cmd+F upper case", press("F", { metaKey: true }), "search"],
    ["F5", press("F5"), "suppress"],
    ["F12", press("F12"), "suppress"],
    ["Ctrl+R", press("r", { ctrlKey: true }), "suppress"],
    ["Ctrl+Shift+R", press("R", { ctrlKey: true, shiftKey: true }), "suppress"],
    ["Cmd+P", press("p", { metaKey: true }), "suppress"],
    ["Ctrl+S", press("s", { ctrlKey: true }), "suppress"],
    ["Ctrl+U", press("u", { ctrlKey: true }), "suppress"],
    ["Alt+ArrowLeft", press("ArrowLeft", { altKey: true }), "suppress"],
    ["Alt+ArrowRight", press("ArrowRight", { altKey: true }), "suppress"],
    ["Ctrl+Shift+I", press("I", { ctrlKey: true, shiftKey: true }), "suppress"],
    ["Ctrl+Shift+J", press("J", { ctrlKey: true, shiftKey: true }), "suppress"],
    ["Ctrl+Shift+C", press("C", { ctrlKey: true, shiftKey: true }), "suppress"],
    ["Ctrl+C copies", press("c", { ctrlKey: true }), "pass"],
    ["Ctrl+I", press("i", { ctrlKey: true }), "pass"],
    ["plain r", press("r"), "pass"],
    ["ArrowLeft", press("ArrowLeft"), "pass"],
  ])("%s", (_name, key, expected) => {
    expect(globalKeyAction(key)).toBe(expected);
  });
});

describe("keepsNativeContextMenu", () => {
  it("only for inputs, text areas and editable content", () => {
    const editable = document.createElement("div");
    editable.contentEditable = "true";
    Object.defineProperty(editable, "isContentEditable", { value: true });
    expect(keepsNativeContextMenu(document.createElement("input"))).toBe(true);
    expect(keepsNativeContextMenu(document.createElement("textarea"))).toBe(true);
    expect(keepsNativeContextMenu(editable)).toBe(true);
    expect(keepsNativeContextMenu(document.createElement("div"))).toBe(false);
    expect(keepsNativeContextMenu(null)).toBe(false);
  });
});
