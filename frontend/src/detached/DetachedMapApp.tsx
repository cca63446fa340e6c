import { useEffect } from "react";
import { loadStoredSettings } from "../settings/normalizeSettings";
import { applyTheme } from "../theme/applyTheme";

/** Root of the detached map window; the map itself arrives with a later step. */
export function DetachedMapApp() {
  useEffect(() => {
    const { theme, language } = loadStoredSettings();
    return applyTheme(theme, language);
  }, []);
  return <div className="detached-map-shell" data-testid="detached-map-app" />;
}
