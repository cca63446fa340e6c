// Which stored listing addresses the interface may open: only web pages.
// Anything else (javascript:, file:, data: …) counts as no address at all.

export function isListingUrl(url: string | null | undefined): url is string {
  if (!url) return false;
  try {
    const { protocol } = new URL(url.trim());
    return protocol === "http:" || protocol === "https:";
  } catch {
    return false;
  }
}
