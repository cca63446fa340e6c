import { ExternalLink } from "lucide-react";
import type { UiTextTable } from "../../i18n/uiTexts";

/** Shown in the map tab while the map lives in its own window. */
export function MapDetachedPlaceholder({ t }: { t: UiTextTable }) {
  return (
    <div className="map-detached-placeholder">
      <div className="empty-state-card">
        <ExternalLink size={28} className="empty-icon" aria-hidden />
        <h2>{t.mapDetachedPlaceholderTitle}</h2>
        <p>{t.mapDetachedPlaceholderDesc}</p>
      </div>
    </div>
  );
}
