import { useRef } from "react";
import { CircleQuestionMark, Info, Settings, type LucideIcon } from "lucide-react";
import type { UiTextTable } from "../../i18n/uiTexts";
import type { DbStatus } from "../../domain/dbStatus";
import { DatabaseSwitcher } from "./DatabaseSwitcher";
import { ExportMenu, type ExportActions } from "./ExportMenu";
import { ImportMenu, type ImportActions } from "./ImportMenu";
import type { SetMenuFlag } from "./menuFlag";
import { TabStrip } from "./TabStrip";
import type { TabId } from "./tabs";
import { useCloseOnOutsidePress } from "./useCloseOnOutsidePress";

export interface TopBarProps extends ExportActions, ImportActions {
  activeTab: TabId;
  statsTabOpen: boolean;
  mapDetached?: boolean;
  dbStatus: DbStatus;
  filteredCount: number;
  exportCount: number;
  hasSelection: boolean;
  isFiltered: boolean;
  importing: boolean;
  exporting: boolean;
  dbMenuOpen: boolean;
  exportMenuOpen: boolean;
  importMenuOpen: boolean;
  t: UiTextTable;
  onSelectTab: (tab: TabId) => void;
  onCloseStatsTab: () => void;
  onSetDbMenuOpen: SetMenuFlag;
  onSetExportMenuOpen: SetMenuFlag;
  onSetImportMenuOpen: SetMenuFlag;
  onCreateDb: () => void;
  onOpenDbDialog: () => void;
  onSwitchDb: (path: string) => void;
  onOpenSettings: () => void;
  /** A dialog button without its callback stays disabled. */
  onOpenHelp?: () => void;
  onOpenAbout?: () => void;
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
  const { dbStatus, t } = props;
  const switcherRef = useRef<HTMLDivElement>(null);
  const exportRef = useRef<HTMLDivElement>(null);
  const importRef = useRef<HTMLDivElement>(null);
  useCloseOnOutsidePress([
    { ref: switcherRef, open: props.dbMenuOpen, setOpen: props.onSetDbMenuOpen },
    { ref: exportRef, open: props.exportMenuOpen, setOpen: props.onSetExportMenuOpen },
    { ref: importRef, open: props.importMenuOpen, setOpen: props.onSetImportMenuOpen },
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
        t={t}
        onSelectTab={props.onSelectTab}
        onCloseStatsTab={props.onCloseStatsTab}
      />
      <div className="top-actions">
        <DatabaseSwitcher
          containerRef={switcherRef}
          dbStatus={dbStatus}
          open={props.dbMenuOpen}
          t={t}
          onSetOpen={props.onSetDbMenuOpen}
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
          open={props.exportMenuOpen}
          t={t}
          onSetOpen={props.onSetExportMenuOpen}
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
          open={props.importMenuOpen}
          t={t}
          onSetOpen={props.onSetImportMenuOpen}
          onImportGpx={props.onImportGpx}
          onImportFieldNotes={props.onImportFieldNotes}
          onImportGsak={props.onImportGsak}
          onImportGcCodes={props.onImportGcCodes}
          onImportMacro={props.onImportMacro}
        />
        <IconButton id="open-settings" icon={Settings} label={t.settingsTooltip} onClick={props.onOpenSettings} />
        <IconButton id="open-help" icon={CircleQuestionMark} label={t.helpTooltip} onClick={props.onOpenHelp} />
        <IconButton id="open-about" icon={Info} label={t.aboutTooltip} onClick={props.onOpenAbout} />
      </div>
    </header>
  );
}
