import type { RefObject } from "react";
import { Braces, Compass, Copy, Download, FileSpreadsheet, FileText, Globe, Navigation } from "lucide-react";
import { MenuItem } from "../../ui/menu/MenuItem";
import type { SetMenuFlag } from "../../ui/menu/menuFlag";
import { useTexts } from "../../ui/context/TextsContext";
import { OVERLAY_ROOT } from "../../ui/overlay/nativeCover";

export interface ExportActions {
  onExportGpx?: () => void;
  onExportGgz?: () => void;
  onExportKml?: () => void;
  onExportGeojson?: () => void;
  onExportHtmlTour?: () => void;
  onExportCsv?: () => void;
  onExportGarminPoi?: () => void;
  onCopyFilteredGcCodes?: () => void;
}

interface Props extends ExportActions {
  containerRef: RefObject<HTMLDivElement | null>;
  hasActiveDb: boolean;
  exportCount: number;
  hasSelection: boolean;
  exporting: boolean;
  open: boolean;
  onSetOpen: SetMenuFlag;
}

export function ExportMenu({ containerRef, hasActiveDb, exportCount, hasSelection, exporting, open, onSetOpen, ...on }: Props) {
  const t = useTexts();
  const unavailable = !hasActiveDb || exportCount === 0;
  const title = unavailable ? t.exportDisabledTitle : hasSelection ? t.exportBtnSelectionTitle(exportCount) : t.exportBtnTitle;
  return (
    <div className="import-menu" ref={containerRef}>
      <button
        type="button"
        id="export-menu-btn"
        className="btn btn-secondary btn-sm"
        title={title}
        disabled={unavailable || exporting}
        onClick={() => onSetOpen((o) => !o)}
      >
        <Download size={14} aria-hidden />
        {exporting ? t.exportingShort : t.exportBtn}
      </button>
      {open && (
        <div className="import-dropdown export-dropdown" id="export-dropdown" {...OVERLAY_ROOT}>
          {hasSelection && (
            <>
              <div className="dropdown-section-title">{t.exportMenuSelectionScope(exportCount)}</div>
              <div className="dropdown-divider" />
            </>
          )}
          <MenuItem id="export-menu-gpx" icon={Download} label={t.exportMenuGpx} count={exportCount} onSelect={on.onExportGpx} />
          <MenuItem icon={Compass} label={t.exportMenuGgz} count={exportCount} onSelect={on.onExportGgz} />
          <MenuItem icon={Globe} label={t.exportMenuKml} count={exportCount} onSelect={on.onExportKml} />
          <MenuItem icon={Braces} label={t.exportMenuGeojson} count={exportCount} onSelect={on.onExportGeojson} />
          <MenuItem icon={FileText} label={t.exportMenuHtmlTour} count={exportCount} onSelect={on.onExportHtmlTour} />
          <div className="dropdown-divider" />
          <MenuItem id="export-menu-csv" icon={FileSpreadsheet} label={t.exportMenuCsv} count={exportCount} onSelect={on.onExportCsv} />
          <MenuItem icon={Navigation} label={t.exportMenuGarminPoi} count={exportCount} onSelect={on.onExportGarminPoi} />
          <div className="dropdown-divider" />
          <MenuItem icon={Copy} label={t.exportMenuCopyCodes} count={exportCount} onSelect={on.onCopyFilteredGcCodes} />
        </div>
      )}
    </div>
  );
}
