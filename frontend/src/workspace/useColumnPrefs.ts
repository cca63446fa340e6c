import { useCallback, useEffect, useRef, useState } from "react";
import { invoke } from "../host/adapter";
import { defaultColumnPrefs, parseColumnPrefs, serializeColumnPrefs, type ColumnPrefs } from "./columnPrefs";
import { viewStateFor, type ViewStateRef } from "./viewState";

interface PrefsState {
  prefs: ColumnPrefs;
  loaded: boolean;
}

function fromViewState(ref: ViewStateRef, activePath: string | null): PrefsState {
  const s = viewStateFor(ref, activePath);
  return s && s.columnPrefsLoaded ? { prefs: s.columnPrefs, loaded: true } : { prefs: defaultColumnPrefs(), loaded: false };
}

/**
 * The column preferences of the active collection: taken from the view state
 * when it already holds them, else loaded once with `get_table_columns`.
 * `commit` saves a discrete change at once; `preview` changes them live (while
 * dragging a width) without saving.
 */
export function useColumnPrefs(activePath: string | null, stateRef: ViewStateRef, onStored: (prefs: ColumnPrefs, loaded: boolean) => void) {
  const [state, setState] = useState<PrefsState>(() => fromViewState(stateRef, activePath));
  const current = useRef(state);
  current.current = state;
  const stored = useRef(onStored);
  stored.current = onStored;

  useEffect(() => {
    const known = fromViewState(stateRef, activePath);
    if (activePath === null || known.loaded) {
      setState(known);
      return;
    }
    let stale = false;
    setState((s) => ({ prefs: s.prefs, loaded: false }));
    invoke("get_table_columns").then(
      (text) => parseColumnPrefs(text),
      () => defaultColumnPrefs(),
    ).then((answered) => {
      if (stale) return; // the collection changed again meanwhile
      // Preferences equal to those shown keep their identity: the table's columns and
      // every row rendered with them stay as they are, in the frame of the first rows.
      const shown = current.current.prefs;
      const prefs = serializeColumnPrefs(answered) === serializeColumnPrefs(shown) ? shown : answered;
      setState({ prefs, loaded: true });
      stored.current(prefs, true);
    });
    return () => {
      stale = true;
    };
  }, [activePath, stateRef]);

  const preview = useCallback((prefs: ColumnPrefs) => setState((s) => ({ ...s, prefs })), []);

  /** Saves `next` when it differs from what was last saved (or from the current preferences). */
  const commit = useCallback((next: ColumnPrefs, savedBefore?: ColumnPrefs) => {
    const before = serializeColumnPrefs(savedBefore ?? current.current.prefs);
    const text = serializeColumnPrefs(next);
    setState({ prefs: next, loaded: true });
    if (text === before) return;
    stored.current(next, true);
    invoke("save_table_columns", { configJson: text }).catch(() => {
      // The preferences stay in effect for this session.
    });
  }, []);

  return { prefs: state.prefs, loaded: state.loaded, preview, commit };
}
