import { useCallback, useRef } from "react";
import { invoke, openUrl } from "../../host/adapter";
import { isListingUrl } from "../../domain/listingUrl";
import { errorText } from "../../host/errorText";
import type { ToastKind } from "../../ui/toast/useToast";

interface Options {
  hasActiveDb: boolean;
  listingBrowser: string;
  showToast: (kind: ToastKind, text: string) => void;
  showGeocachingTab: () => void;
  /** Said instead of starting a site import while the interface has no browser view. */
  siteImportUnavailableText: string;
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

  // A site import waits for the user to sign in and reports its stages in the
  // browser view; until the interface shows that view, a run started from here
  // could be neither signed in nor watched nor cancelled, so the user is told
  // instead of being left with a button that seems to do nothing.
  const siteImportUnavailable = useCallback(() => {
    opts.current.showToast("error", opts.current.siteImportUnavailableText);
  }, []);

  const startLabsImport = siteImportUnavailable;

  const importProjectGcList = useCallback(
    (codes: string[]) => {
      if (!opts.current.hasActiveDb) return;
      const gcCodes = codes.map((c) => c.trim()).filter((c) => PROJECT_GC_CODE.test(c));
      if (gcCodes.length === 0) return;
      siteImportUnavailable();
    },
    [siteImportUnavailable],
  );

  return { openListing, startLabsImport, importProjectGcList };
}
