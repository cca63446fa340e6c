import { useCallback, useRef } from "react";
import { invoke, openUrl } from "../../host/adapter";
import { isListingUrl } from "../../domain/listingUrl";
import { errorText } from "../../host/errorText";
import type { ToastKind } from "../../ui/toast/useToast";

interface Options {
  activeName: string | null;
  hasActiveDb: boolean;
  listingBrowser: string;
  showToast: (kind: ToastKind, text: string) => void;
  showGeocachingTab: () => void;
}

const PROJECT_GC_CODE = /^GC[A-Z0-9]+$/i;

/** The workspace's ways into the built-in browser: a listing, the found Labs, a Project-GC list. */
export function useBrowserLinks(o: Options) {
  const opts = useRef(o);
  opts.current = o;
  const fail = useCallback((e: unknown) => opts.current.showToast("error", errorText(e)), []);

  /** Only web pages open; any other stored address counts as none. */
  const openListing = useCallback(
    (url: string) => {
      if (!isListingUrl(url)) return;
      if (opts.current.listingBrowser === "system") {
        void openUrl(url).catch(fail);
        return;
      }
      opts.current.showGeocachingTab();
      void invoke("gc_browser_open_url", { url }).catch(fail);
    },
    [fail],
  );

  const startLabsImport = useCallback(() => {
    void invoke("gc_browser_start_labs_import").catch(fail);
  }, [fail]);

  const importProjectGcList = useCallback(
    (codes: string[]) => {
      if (!opts.current.hasActiveDb) return;
      const gcCodes = codes.map((c) => c.trim()).filter((c) => PROJECT_GC_CODE.test(c));
      if (gcCodes.length === 0) return;
      opts.current.showGeocachingTab();
      const listName = `SRVN_${opts.current.activeName ?? "Export"}`;
      void invoke("gc_browser_start_pgc_vgps_import", { listName, gcCodes }).catch(fail);
    },
    [fail],
  );

  return { openListing, startLabsImport, importProjectGcList };
}
