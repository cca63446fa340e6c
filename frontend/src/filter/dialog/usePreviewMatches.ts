import { useEffect, useState } from "react";
import { errorText } from "../../host/errorText";
import { invoke } from "../../host/adapter";

export const PREVIEW_DEBOUNCE_MS = 200;

export interface PreviewMatches {
  set: Set<string> | null;
  checking: boolean;
  /** The back end's text when the last request failed. */
  error: string | null;
}

const IDLE: PreviewMatches = { set: null, checking: false, error: null };

/**
 * The dialog's own match set for its working filter: asked 200 ms after the
 * groups' JSON text last changed, only while the dialog is open. A newer
 * change or closing drops the pending request and any late answer. A failure
 * keeps nothing, as in the shell, so the preview never counts caches the
 * rules were meant to exclude.
 */
export function usePreviewMatches(
  command: "match_description_rules" | "match_log_filter",
  groupsKey: string,
  open: boolean,
  cacheCount: number,
): PreviewMatches {
  const [state, setState] = useState<PreviewMatches>(IDLE);
  useEffect(() => {
    if (!open) {
      setState(IDLE);
      return;
    }
    const groups = JSON.parse(groupsKey) as unknown[];
    if (groups.length === 0) {
      setState(IDLE);
      return;
    }
    let current = true;
    setState((s) => ({ ...s, checking: true }));
    const timer = window.setTimeout(() => {
      invoke(command, { groups }).then(
        (codes) => {
          if (current) setState({ set: new Set(codes), checking: false, error: null });
        },
        (e) => {
          if (current) setState({ set: new Set(), checking: false, error: errorText(e) });
        },
      );
    }, PREVIEW_DEBOUNCE_MS);
    return () => {
      current = false;
      window.clearTimeout(timer);
    };
  }, [command, groupsKey, open, cacheCount]);
  return open ? state : IDLE;
}
