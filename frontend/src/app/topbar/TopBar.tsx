import { useRef } from "react";
import { CircleQuestionMark, Info, Settings, type LucideIcon } from "lucide-react";
import { useDbStatus } from "../../ui/context/DbStatusContext";
import { useTexts } from "../../ui/context/TextsContext";
import { useAppDialogs } from "../dialogs/AppDialogsContext";
import { useMenuFlag } from "../dialogs/useMenuFlag";
import { DatabaseSwitcher } from "./DatabaseSwitcher";
import { ExportMenu, type ExportActions } from "./ExportMenu";
import { ImportMenu, type ImportActions } from "./ImportMenu";
import { SearchIndexState } from "./SearchIndexState";
import { TabStrip } from "./TabStrip";
import type { TabId } from "./tabs";
import { useCloseOnOutsidePress } from "../../ui/menu/useCloseOnOutsidePress";
import { useOverlay } from "../../ui/overlay/overlayStore";

export interface TopBarProps extends ExportActions, ImportActions {
  activeTab: TabId;
  statsTabOpen: boolean;
  mapDetached?: boolean;
  filteredCount: number;
  exportCount: number;
  hasSelection: boolean;
  isFiltered: boolean;
  importing: boolean;
  exporting: boolean;
  onSelectTab: (tab: TabId) => void;
  onCloseStatsTab: () => void;
  onCreateDb: () => void;
  onOpenDbDialog: () => void;
  onSwitchDb: (path: string) => void;
}

function IconButton({ id, icon: Icon, label, onClick }: { id: string; icon: LucideIcon; label: string; onClick?: () => void }) {
  return (
    <button type="button" id={id} className="settings-icon-btn" title={label} aria-label={label} disabled={!onClick} onClick={onClick}>
      <Icon size={15} aria-hidden />
    </button>
  );
}

/** The header of the main window: tabs, database switcher, export and import menus and the dialog buttons. */
export function TopBar(props: TopBarProps) {
  const t = useTexts();
  const dbStatus = useDbStatus();
  const { openDialog } = useAppDialogs();
  const [dbMenuOpen, setDbMenuOpen] = useMenuFlag("db");
  const [exportMenuOpen, setExportMenuOpen] = useMenuFlag("export");
  const [importMenuOpen, setImportMenuOpen] = useMenuFlag("import");
  useOverlay(dbMenuOpen || exportMenuOpen || importMenuOpen);
  const switcherRef = useRef<HTMLDivElement>(null);
  const exportRef = useRef<HTMLDivElement>(null);
  const importRef = useRef<HTMLDivElement>(null);
  useCloseOnOutsidePress([
    { ref: switcherRef, open: dbMenuOpen, setOpen: setDbMenuOpen },
    { ref: exportRef, open: exportMenuOpen, setOpen: setExportMenuOpen },
    { ref: importRef, open: importMenuOpen, setOpen: setImportMenuOpen },
  ]);
  const hasActiveDb = dbStatus.activePath !== null;
  return (
    <header className={`top-bar${props.statsTabOpen ? " has-stats-tab" : ""}`}>
      <TabStrip
        activeTab={props.activeTab}
        statsTabOpen={props.statsTabOpen}
        mapDetached={props.mapDetached ?? false}
        cacheCount={dbStatus.cacheCount}
        filteredCount={props.filteredCount}
        isFiltered={props.isFiltered}
        onSelectTab={props.onSelectTab}
        onCloseStatsTab={props.onCloseStatsTab}
      />
      <div className="top-actions">
        <SearchIndexState />
        <DatabaseSwitcher
          containerRef={switcherRef}
          dbStatus={dbStatus}
          open={dbMenuOpen}
          onSetOpen={setDbMenuOpen}
          onCreateDb={props.onCreateDb}
          onOpenDbDialog={props.onOpenDbDialog}
          onSwitchDb={props.onSwitchDb}
        />
        <ExportMenu
          containerRef={exportRef}
          hasActiveDb={hasActiveDb}
          exportCount={props.exportCount}
          hasSelection={props.hasSelection}
          exporting={props.exporting}
          open={exportMenuOpen}
          onSetOpen={setExportMenuOpen}
          onExportGpx={props.onExportGpx}
          onExportGgz={props.onExportGgz}
          onExportKml={props.onExportKml}
          onExportGeojson={props.onExportGeojson}
          onExportHtmlTour={props.onExportHtmlTour}
          onExportCsv={props.onExportCsv}
          onExportGarminPoi={props.onExportGarminPoi}
          onCopyFilteredGcCodes={props.onCopyFilteredGcCodes}
        />
        <ImportMenu
          containerRef={importRef}
          hasActiveDb={hasActiveDb}
          importing={props.importing}
          open={importMenuOpen}
          onSetOpen={setImportMenuOpen}
          onImportGpx={props.onImportGpx}
          onImportFieldNotes={props.onImportFieldNotes}
          onImportGsak={props.onImportGsak}
          onImportGcCodes={props.onImportGcCodes}
          onImportMacro={props.onImportMacro}
        />
        <IconButton id="open-settings" icon={Settings} label={t.settingsTooltip} onClick={() => openDialog({ kind: "settings" })} />
        <IconButton id="open-help" icon={CircleQuestionMark} label={t.helpTooltip} onClick={() => openDialog({ kind: "help" })} />
        <IconButton id="open-about" icon={Info} label={t.aboutTooltip} onClick={() => openDialog({ kind: "about" })} />
      </div>
    </header>
  );
}
