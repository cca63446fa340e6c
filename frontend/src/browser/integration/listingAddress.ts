const WEB_SCHEME = /^https?:\/\//i;

/** The address a listing link opens: trimmed, "https://" in front when it names no web scheme; null when empty. */
export function listingAddress(text: string): string | null {
  const trimmed = text.trim();
  if (trimmed === "") return null;
  return WEB_SCHEME.test(trimmed) ? trimmed : `https://${trimmed}`;
}
