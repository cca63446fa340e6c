import { useRef } from "react";
import { CircleQuestionMark, Info, Settings, type LucideIcon } from "lucide-react";
import { useDbStatus } from "../../ui/context/DbStatusContext";
import { useTexts } from "../../ui/context/TextsContext";
import { useAppDialogs } from "../dialogs/AppDialogsContext";
import { useDbActions } from "../../dbmanager/DbActionsContext";
import { useTransferActions } from "../../transfers/TransferActionsContext";
import { useMenuFlag } from "../dialogs/useMenuFlag";
import { DatabaseSwitcher } from "./DatabaseSwitcher";
import { ExportMenu } from "./ExportMenu";
import { ImportMenu } from "./ImportMenu";
import { SearchIndexState } from "./SearchIndexState";
import { TabStrip } from "./TabStrip";
import type { TabId } from "./tabs";
import { useCloseOnOutsidePress } from "../../ui/menu/useCloseOnOutsidePress";
import { useOverlay } from "../../ui/overlay/overlayStore";

export interface TopBarProps {
  activeTab: TabId;
  statsTabOpen: boolean;
  mapDetached?: boolean;
  filteredCount: number;
  exportCount: number;
  hasSelection: boolean;
  isFiltered: boolean;
  onSelectTab: (tab: TabId) => void;
  onCloseStatsTab: () => void;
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
  const db = useDbActions();
  const transfers = useTransferActions();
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
          onCreateDb={db.openCreateDialog}
          onOpenDbDialog={db.openDatabaseFile}
          onSwitchDb={db.switchDatabase}
        />
        <ExportMenu
          containerRef={exportRef}
          hasActiveDb={hasActiveDb}
          exportCount={props.exportCount}
          hasSelection={props.hasSelection}
          exporting={transfers.exporting}
          open={exportMenuOpen}
          onSetOpen={setExportMenuOpen}
          onExportGpx={transfers.handleExportGpx}
          onExportGgz={transfers.handleExportGgz}
          onExportKml={transfers.handleExportKml}
          onExportGeojson={transfers.handleExportGeojson}
          onExportHtmlTour={transfers.handleExportHtmlTour}
          onExportCsv={transfers.handleExportCsv}
          onExportGarminPoi={transfers.handleExportGarminPoi}
          onCopyFilteredGcCodes={transfers.handleCopyFilteredGcCodes}
        />
        <ImportMenu
          containerRef={importRef}
          hasActiveDb={hasActiveDb}
          importing={transfers.importing}
          open={importMenuOpen}
          onSetOpen={setImportMenuOpen}
          onImportGpx={transfers.handleImportGpx}
          onImportFieldNotes={transfers.handleImportFieldNotes}
          onImportGsak={transfers.handleImportGsak}
          onImportGcCodes={() => openDialog({ kind: "gcCodes" })}
          onImportMacro={transfers.handleImportMacro}
        />
        <IconButton id="open-settings" icon={Settings} label={t.settingsTooltip} onClick={() => openDialog({ kind: "settings" })} />
        <IconButton id="open-help" icon={CircleQuestionMark} label={t.helpTooltip} onClick={() => openDialog({ kind: "help" })} />
        <IconButton id="open-about" icon={Info} label={t.aboutTooltip} onClick={() => openDialog({ kind: "about" })} />
      </div>
    </header>
  );
}
