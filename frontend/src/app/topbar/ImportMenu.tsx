import type { RefObject } from "react";
import { ClipboardPaste, CodeXml, Database, FileText, FileUp } from "lucide-react";
import { MenuItem } from "../../ui/menu/MenuItem";
import type { SetMenuFlag } from "../../ui/menu/menuFlag";
import { useTexts } from "../../ui/context/TextsContext";
import { OVERLAY_ROOT } from "../../ui/overlay/nativeCover";

export interface ImportActions {
  onImportGpx?: () => void;
  onImportFieldNotes?: () => void;
  onImportGsak?: () => void;
  onImportGcCodes?: () => void;
  onImportMacro?: () => void;
}

interface Props extends ImportActions {
  containerRef: RefObject<HTMLDivElement | null>;
  hasActiveDb: boolean;
  importing: boolean;
  open: boolean;
  onSetOpen: SetMenuFlag;
}

export function ImportMenu({ containerRef, hasActiveDb, importing, open, onSetOpen, ...on }: Props) {
  const t = useTexts();
  const needsDb = { disabled: !hasActiveDb, title: hasActiveDb ? undefined : t.gpxImportDisabledTitle };
  return (
    <div className="import-menu" ref={containerRef}>
      <button
        type="button"
        id="import-menu-btn"
        className="btn btn-primary btn-sm"
        title={t.gpxImportBtnTitle}
        disabled={importing}
        onClick={() => onSetOpen((o) => !o)}
      >
        <FileUp size={14} aria-hidden />
        {importing ? t.gpxImportingShort : t.gpxImportBtn}
      </button>
      {open && (
        <div className="import-dropdown" id="import-dropdown" {...OVERLAY_ROOT}>
          <MenuItem id="import-menu-gpx" icon={FileUp} label={t.gpxImportMenuGpx} onSelect={on.onImportGpx} {...needsDb} />
          <MenuItem icon={FileText} label={t.gpxImportMenuFieldNotes} onSelect={on.onImportFieldNotes} {...needsDb} />
          <MenuItem icon={Database} label={t.gpxImportMenuGsak} onSelect={on.onImportGsak} {...needsDb} />
          <MenuItem id="import-menu-gc-codes" icon={ClipboardPaste} label={t.gpxImportMenuGcCodes} onSelect={on.onImportGcCodes} {...needsDb} />
          <div className="dropdown-divider" />
          <MenuItem id="import-menu-macro" icon={CodeXml} label={t.gpxImportMenuMacro} onSelect={on.onImportMacro} />
        </div>
      )}
    </div>
  );
}
