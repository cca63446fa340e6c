// The list of stored macros and what the editor does with it: loading, opening,
// New, the examples, save and rename, delete and export.
import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { invoke, message, saveDialog } from "../../host/adapter";
import type { CommandName } from "../../host/commands";
import { errorText } from "../../host/errorText";
import type { UiTextTable } from "../../i18n/uiTexts";
import type { ToastKind } from "../../ui/toast/useToast";
import { dropPosition, movePosition, readPosition, storePosition } from "./editorPositions";
import { editorStorage, readLastMacroName, writeLastMacroName } from "./lastMacroName";
import { exportBaseName, newMacroBase, newMacroTemplate, nextMacroName, type EditorLang } from "./macroNames";
import type { MacroEntry } from "../../domain/macroRecords";
import type { EditorText } from "./useEditorText";

export const EXAMPLE_NAMES = { basic: "Beispiel_Makro", gui: "Beispiel_GUI_Makro" } as const;
export type ExampleKind = keyof typeof EXAMPLE_NAMES;
const EXAMPLE_COMMANDS = { basic: "get_example_macro_code", gui: "get_gui_example_macro_code" } as const satisfies Record<ExampleKind, CommandName>;

interface Options {
  text: EditorText;
  areaRef: RefObject<HTMLTextAreaElement | null>;
  lang: EditorLang;
  t: UiTextTable;
  reloadToken: number;
  selectMacroName: string | null;
  onSelectMacroConsumed: () => void;
  onToast: (kind: ToastKind, text: string) => void;
  clearConsole: () => void;
}

const asList = (answer: unknown): MacroEntry[] => (Array.isArray(answer) ? (answer as MacroEntry[]) : []);

/** The warning question with OK and "Abbrechen"; a failing dialog counts as a cancel. */
const ask = (t: UiTextTable, text: string, title: string, okLabel: string) =>
  message(text, { title, kind: "warning", buttons: "OkCancel", okLabel, cancelLabel: t.cancel }).catch(() => false);

export function useMacroLibrary(o: Options) {
  const [list, setList] = useState<MacroEntry[]>([]);
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  const [currentName, setCurrentName] = useState("");
  const [nameField, setNameField] = useState("");
  const [savedText, setSavedText] = useState("");
  const opts = useRef(o);
  opts.current = o;
  const state = useRef({ list, currentName, nameField, savedText });
  state.current = { list, currentName, nameField, savedText };

  const isUnsaved = useCallback(() => {
    const s = state.current;
    return opts.current.text.codeRef.current !== s.savedText || s.nameField.trim() !== s.currentName;
  }, []);

  const fail = (e: unknown) => opts.current.onToast("error", errorText(e));

  /** The unsaved-changes question; true when there is nothing to lose or the user lets it go. */
  const mayDiscard = useCallback(async () => {
    if (!isUnsaved()) return true;
    const { t } = opts.current;
    return ask(t, t.macroUnsavedDiscardMsg, t.macroUnsavedDiscardTitle, t.macroDiscardOk);
  }, [isUnsaved]);

  /** Stores the text area's position under the open macro's name. */
  const storeOpenPosition = useCallback((name = state.current.currentName) => {
    const area = opts.current.areaRef.current;
    if (!area || name === "") return;
    storePosition(editorStorage(), name, {
      selectionStart: area.selectionStart,
      selectionEnd: area.selectionEnd,
      scrollTop: area.scrollTop,
      scrollLeft: area.scrollLeft,
    });
  }, []);

  const openEntryNow = useCallback((entry: MacroEntry) => {
    const { text } = opts.current;
    setCurrentName(entry.name);
    setNameField(entry.name);
    setSavedText(entry.code);
    state.current = { ...state.current, currentName: entry.name, nameField: entry.name, savedText: entry.code };
    text.loadText(entry.code);
    writeLastMacroName(entry.name);
    text.restorePosition(readPosition(editorStorage(), entry.name));
  }, []);

  const openFresh = useCallback((name: string) => {
    const { text, lang } = opts.current;
    setCurrentName("");
    setNameField(name);
    setSavedText("");
    state.current = { ...state.current, currentName: "", nameField: name, savedText: "" };
    text.loadText(newMacroTemplate(lang));
  }, []);

  const fetchList = useCallback(async () => {
    const next = asList(await invoke("list_macros"));
    setList(next);
    state.current = { ...state.current, list: next };
    return next;
  }, []);

  // Loading: when first shown and on every change of the reload token.
  const firstLoad = useRef(true);
  useEffect(() => {
    const requested = opts.current.selectMacroName;
    const first = firstLoad.current;
    firstLoad.current = false;
    let cancelled = false;
    void (async () => {
      setLoading(true);
      try {
        const next = await fetchList();
        if (cancelled) return;
        // An import must not drop unsaved text without asking; declined, the
        // imported macro is listed all the same and the text stays.
        const keep = !first && !(await mayDiscard());
        if (!keep) {
          if (next.length > 0) {
            const wanted = requested ?? readLastMacroName();
            openEntryNow(next.find((e) => e.name === wanted) ?? next[0]);
          } else {
            openFresh("Neues_Makro");
            writeLastMacroName(null);
          }
        }
      } catch (e) {
        fail(e);
      } finally {
        if (!cancelled) setLoading(false);
        if (requested !== null) opts.current.onSelectMacroConsumed();
      }
    })();
    return () => {
      cancelled = true;
    };
    // The reload token alone starts a reload; the requested name is read with it.
  }, [o.reloadToken, fetchList, mayDiscard, openEntryNow, openFresh]);

  const openEntry = useCallback(
    async (entry: MacroEntry) => {
      if (entry.name === state.current.currentName) return;
      if (!(await mayDiscard())) return;
      storeOpenPosition();
      openEntryNow(entry);
      opts.current.clearConsole();
    },
    [mayDiscard, storeOpenPosition, openEntryNow],
  );

  const newMacro = useCallback(async () => {
    if (!(await mayDiscard())) return;
    storeOpenPosition();
    openFresh(nextMacroName(state.current.list, opts.current.lang));
    opts.current.clearConsole();
    window.setTimeout(() => opts.current.areaRef.current?.focus(), 20);
  }, [mayDiscard, storeOpenPosition, openFresh]);

  const loadExample = useCallback(
    async (kind: ExampleKind) => {
      const name = EXAMPLE_NAMES[kind];
      try {
        const code = await invoke(EXAMPLE_COMMANDS[kind]);
        const stored = state.current.list.find((e) => e.name === name);
        if (stored) return await openEntry(stored);
        // Storing the example replaces the open text: ask first like any other switch.
        if (!(await mayDiscard())) return;
        storeOpenPosition();
        const saved = await invoke("save_macro", { name, code });
        const next = await fetchList();
        openEntryNow(next.find((e) => e.name === saved.name) ?? saved);
        opts.current.clearConsole();
        opts.current.onToast("success", opts.current.t.macroSavedToast(saved.name));
      } catch (e) {
        fail(e);
      }
    },
    [openEntry, mayDiscard, storeOpenPosition, fetchList, openEntryNow],
  );

  const save = useCallback(async () => {
    const { t, text, onToast } = opts.current;
    const name = state.current.nameField.trim();
    if (name === "") {
      onToast("error", t.macroErrNameRequired);
      return;
    }
    const old = state.current.currentName;
    // Saving under the exact name of another stored macro would replace it: ask.
    if (name !== old && state.current.list.some((e) => e.name === name)) {
      if (!(await ask(t, t.macroOverwriteConfirmMsg(name), t.macroOverwriteConfirmTitle, t.macroOverwriteOk))) return;
    }
    setSaving(true);
    try {
      const code = text.codeRef.current;
      const saved = await invoke("save_macro", { name, code });
      // Names are compared as stored: "Tour" and "tour" are two files here.
      if (old !== "" && old !== saved.name) {
        await invoke("delete_macro", { name: old }).catch(() => undefined);
        movePosition(editorStorage(), old, saved.name);
      }
      await fetchList();
      setCurrentName(saved.name);
      setNameField(saved.name);
      setSavedText(saved.code);
      state.current = { ...state.current, currentName: saved.name, nameField: saved.name, savedText: saved.code };
      writeLastMacroName(saved.name);
      storeOpenPosition(saved.name);
      onToast("success", t.macroSavedToast(saved.name));
    } catch (e) {
      fail(e);
    } finally {
      setSaving(false);
    }
  }, [fetchList, storeOpenPosition]);

  const remove = useCallback(
    async (entry: MacroEntry) => {
      const { t, onToast } = opts.current;
      if (!(await ask(t, t.macroDeleteConfirmMsg(entry.name), t.macroDeleteConfirmTitle, t.confirmDeleteOk))) return;
      try {
        await invoke("delete_macro", { name: entry.name });
        dropPosition(editorStorage(), entry.name);
        onToast("success", t.macroDeletedToast(entry.name));
        const next = await fetchList();
        if (entry.name !== state.current.currentName) return;
        if (next.length > 0) openEntryNow(next[0]);
        else openFresh(`${newMacroBase(opts.current.lang)}_1`);
        opts.current.clearConsole();
      } catch (e) {
        fail(e);
      }
    },
    [fetchList, openEntryNow, openFresh],
  );

  const exportMacro = useCallback(async () => {
    const { t, text, onToast } = opts.current;
    const base = exportBaseName(state.current.nameField, state.current.currentName);
    try {
      const path = await saveDialog({
        title: t.macroExportDialogTitle,
        defaultPath: `${base}.rhai`,
        filters: [{ name: t.macroFilterName, extensions: ["rhai"] }],
      });
      if (!path) return;
      await invoke("export_macro_file", { path, code: text.codeRef.current });
      onToast("success", t.macroExportedToast(base));
    } catch (e) {
      fail(e);
    }
  }, []);

  // The position is kept when the editor goes away.
  useEffect(() => () => storeOpenPosition(), [storeOpenPosition]);

  return {
    list,
    loading,
    saving,
    currentName,
    nameField,
    setNameField,
    savedText,
    unsaved: o.text.code !== savedText || nameField.trim() !== currentName,
    openEntry,
    newMacro,
    loadExample,
    save,
    remove,
    exportMacro,
    storeOpenPosition,
  };
}

export type MacroLibrary = ReturnType<typeof useMacroLibrary>;
