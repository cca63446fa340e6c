import { CircleAlert, FileUp } from "lucide-react";
import { useOverlay } from "../ui/overlay/overlayStore";
import { OVERLAY_ROOT } from "../ui/overlay/nativeCover";
import { useTexts } from "../ui/context/TextsContext";

/** Shown while files are dragged over the window; names the collection they would go into. */
export function DropOverlay({ visible, activeName }: { visible: boolean; activeName: string | null }) {
  const t = useTexts();
  useOverlay(visible);
  if (!visible) return null;
  const hasDb = activeName !== null;
  const Icon = hasDb ? FileUp : CircleAlert;
  return (
    <div className="drag-drop-overlay" id="drag-drop-overlay" {...OVERLAY_ROOT}>
      <div className={`drag-drop-card${hasDb ? "" : " disabled"}`}>
        <div className="drag-drop-icon">
          <Icon size={28} aria-hidden />
        </div>
        <div className="drag-drop-title">{t.dropOverlayTitle}</div>
        <div className="drag-drop-subtitle">{t.dropOverlaySubtitle}</div>
        <div className="drag-drop-target">{hasDb ? t.dropOverlayTargetDb(activeName) : t.dropOverlayNoDb}</div>
      </div>
    </div>
  );
}
