import { LoaderCircle, TriangleAlert } from "lucide-react";
import { useTexts } from "../../ui/context/TextsContext";
import { importBanners, type ImportKind, type ImportStatuses } from "./importBanners";

interface Props {
  statuses: ImportStatuses;
  onCancel: Readonly<Record<ImportKind, () => void>>;
}

/** One banner per running site import, each with its cancel button. */
export function ImportBannerList({ statuses, onCancel }: Props) {
  const t = useTexts();
  return (
    <>
      {importBanners(t, statuses).map(({ kind, text, waitingLogin }) => (
        <div key={kind} className={`browser-banner ${waitingLogin ? "is-warning" : "is-info"}`} id={`browser-${kind}-banner`} role="status">
          {waitingLogin ? <TriangleAlert size={14} aria-hidden /> : <LoaderCircle size={14} className="spin" aria-hidden />}
          <span className="browser-banner-text">{text}</span>
          <button type="button" className="btn btn-secondary btn-xs" onClick={onCancel[kind]}>
            {t.cancel}
          </button>
        </div>
      ))}
    </>
  );
}
