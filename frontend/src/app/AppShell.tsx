import { useState } from "react";
import { Settings } from "lucide-react";
import { getVersion, invoke } from "../host/adapter";
import { uiTexts } from "../i18n/uiTexts";
import { useSettings } from "../settings/useSettings";
import { SettingsDialog } from "../settings/dialog/SettingsDialog";
import { ToastView } from "./toast/ToastView";
import { useToast } from "./toast/useToast";
import { answerText, useHostAnswer } from "./useHostAnswer";

/** Placeholder main window: shows what the host answers and offers the settings until the real shell exists. */
export function AppShell() {
  const { toast, showToast, dismissToast } = useToast();
  const { settings, handleSettingsChange } = useSettings({ onSaveError: (text) => showToast("error", text) });
  const [settingsOpen, setSettingsOpen] = useState(false);
  const t = uiTexts[settings.language];

  const version = useHostAnswer(() => getVersion());
  const storedSettings = useHostAnswer(() => invoke("get_app_settings"));
  const dbStatus = useHostAnswer(() => invoke("get_db_status"));

  return (
    <div className="app-shell">
      <header className="top-bar">
        <div className="top-actions">
          <button
            type="button"
            id="open-settings"
            className="settings-icon-btn"
            title={t.settingsTooltip}
            aria-label={t.settingsTooltip}
            onClick={() => setSettingsOpen(true)}
          >
            <Settings size={15} aria-hidden />
          </button>
        </div>
      </header>
      <main className="main-content">
        <div className="placeholder-status selectable">
          <p id="placeholder-version">Sorvane {answerText(version)}</p>
          <p id="placeholder-settings">get_app_settings: {answerText(storedSettings)}</p>
          <p id="placeholder-db-status">get_db_status: {answerText(dbStatus)}</p>
        </div>
      </main>
      <SettingsDialog
        open={settingsOpen}
        settings={settings}
        t={t}
        onChange={handleSettingsChange}
        onClose={() => setSettingsOpen(false)}
      />
      <ToastView toast={toast} onDismiss={dismissToast} />
    </div>
  );
}
