import { TriangleAlert, X } from "lucide-react";
import type { BrowserNotice } from "../../domain/browserRecords";
import { useTexts } from "../../ui/context/TextsContext";

interface Props {
  notice: BrowserNotice;
  onDismiss: () => void;
}

/** The browser's last failure or hint, until it is dismissed or its time is up. */
export function BrowserNoticeBar({ notice, onDismiss }: Props) {
  const t = useTexts();
  return (
    <div className={`browser-notice is-${notice.kind}`} id="browser-notice" role={notice.kind === "error" ? "alert" : "status"}>
      <TriangleAlert size={14} aria-hidden />
      <span className="browser-notice-text">{notice.text}</span>
      <button type="button" className="icon-btn browser-notice-close" title={t.close} aria-label={t.close} onClick={onDismiss}>
        <X size={13} />
      </button>
    </div>
  );
}
