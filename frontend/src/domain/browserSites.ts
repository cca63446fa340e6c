// The two websites the browser's toolbar offers, and the host rules the tab
// bar and the site buttons read. The back end keeps the same origins as its
// defaults and opens their start pages for `gc_browser_open_preset`.
export type BrowserSiteKey = "geocaching" | "project-gc";

export interface BrowserSite {
  /** The value `gc_browser_open_preset` takes. */
  key: BrowserSiteKey;
  name: string;
  startPage: string;
  /** The origin's host without a leading "www."; the site's pages lie on it or below it. */
  domain: string;
}

function site(key: BrowserSiteKey, name: string, origin: string): BrowserSite {
  return { key, name, startPage: `${origin}/`, domain: new URL(origin).hostname.replace(/^www\./, "") };
}

export const GEOCACHING_SITE = site("geocaching", "Geocaching.com", "https://www.geocaching.com");
export const PROJECT_GC_SITE = site("project-gc", "Project-GC", "https://project-gc.com");
export const BROWSER_SITES: readonly BrowserSite[] = [GEOCACHING_SITE, PROJECT_GC_SITE];

/** The URL's host in lower case; "" for a URL that cannot be read. */
export function hostOf(url: string): string {
  try {
    return new URL(url).hostname.toLowerCase();
  } catch {
    return "";
  }
}

/** The host is the site's domain or a host below it ("www." included); "" never is. */
export function isSiteHost(host: string, s: BrowserSite): boolean {
  return host !== "" && (host === s.domain || host.endsWith(`.${s.domain}`));
}
