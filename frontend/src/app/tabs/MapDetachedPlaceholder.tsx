import { ExternalLink, Minimize2 } from "lucide-react";
import { useTexts } from "../../ui/context/TextsContext";

interface Props {
  onFocus: () => void;
  onDock: () => void;
}

/** Shown in the map tab while the map lives in its own window. */
export function MapDetachedPlaceholder({ onFocus, onDock }: Props) {
  const t = useTexts();
  return (
    <div className="map-detached-placeholder">
      <div className="empty-state-card">
        <ExternalLink size={28} className="empty-icon" aria-hidden />
        <h2>{t.mapDetachedPlaceholderTitle}</h2>
        <p>{t.mapDetachedPlaceholderDesc}</p>
        <div className="empty-state-actions">
          <button type="button" className="btn" data-testid="map-focus-detached" onClick={onFocus}>
            {t.mapFocusDetachedBtn}
          </button>
          <button type="button" className="btn btn-primary" data-testid="map-dock" onClick={onDock}>
            <Minimize2 size={14} aria-hidden /> {t.mapDockBtn}
          </button>
        </div>
      </div>
    </div>
  );
}
