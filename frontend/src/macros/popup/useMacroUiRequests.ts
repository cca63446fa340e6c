import { useCallback, useEffect, useState } from "react";
import { invoke, listen, unlisten } from "../../host/adapter";
import type { MacroUiRequest, MacroUiResponse } from "./macroUiTypes";

/**
 * The popup requests of running macros, shown one after the other: a request that arrives while another
 * is shown waits behind it instead of replacing it unanswered (its run would wait for ever).
 */
export function useMacroUiRequests(onError: (text: string) => void) {
  const [queue, setQueue] = useState<MacroUiRequest[]>([]);

  useEffect(() => {
    const subscription = listen<MacroUiRequest>("macro-ui-request", (e) =>
      setQueue((current) => [...current.filter((r) => r.requestId !== e.payload.requestId), e.payload]),
    );
    return () => unlisten(subscription);
  }, []);

  const respond = useCallback(
    (requestId: string, response: MacroUiResponse) => {
      setQueue((current) => current.filter((r) => r.requestId !== requestId));
      invoke("submit_macro_ui_response", { requestId, response }).catch((e: unknown) => onError(String(e)));
    },
    [onError],
  );

  return { current: queue[0] ?? null, respond };
}
