import type { Language, ThemeSetting } from "../domain/appSettings";

export const LIGHT_QUERY = "(prefers-color-scheme: light)";

function lightQuery(): MediaQueryList | null {
  return typeof window.matchMedia === "function" ? window.matchMedia(LIGHT_QUERY) : null;
}

export function resolveTheme(theme: ThemeSetting): "dark" | "light" {
  if (theme !== "system") return theme;
  return lightQuery()?.matches ? "light" : "dark";
}

function writeRoot(theme: ThemeSetting, language: Language): void {
  const root = document.documentElement;
  const resolved = resolveTheme(theme);
  root.setAttribute("data-theme", resolved);
  root.style.colorScheme = resolved;
  root.setAttribute("lang", language);
}

/**
 * Applies theme and language to the document element. With "system" the page
 * follows the operating system until the returned cleanup runs.
 */
export function applyTheme(theme: ThemeSetting, language: Language): () => void {
  writeRoot(theme, language);
  if (theme !== "system") return () => undefined;
  const query = lightQuery();
  if (!query) return () => undefined;
  const onChange = () => writeRoot(theme, language);
  query.addEventListener("change", onChange);
  return () => query.removeEventListener("change", onChange);
}
