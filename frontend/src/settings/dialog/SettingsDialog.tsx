import { useCallback, useEffect, useState } from "react";
import { Settings } from "lucide-react";
import { invoke } from "../../host/adapter";
import { formatDdm } from "../../domain/coordinates";
import type { AppSettings } from "../../domain/appSettings";
import { CacherNameBlock } from "./CacherNameBlock";
import { ChoiceColumn } from "./ChoiceColumn";
import { ErrorLogBlock } from "./ErrorLogBlock";
import type { ErrorLogInfo } from "../../domain/errorLogInfo";
import { HomeCoordsBlock } from "./HomeCoordsBlock";
import { LabFindsRow } from "./LabFindsRow";
import { Dialog } from "../../ui/dialog/Dialog";
import { DialogTitleBar } from "../../ui/dialog/DialogTitleBar";
import { useTexts } from "../../ui/context/TextsContext";
import { PRODUCT_NAME, builtInVersion } from "../../domain/productInfo";

export interface SettingsDialogProps {
  settings: AppSettings;
  onChange: (settings: AppSettings) => void;
  onClose: () => void;
}

export const APP_VERSION_TEXT = `${PRODUCT_NAME} ${builtInVersion}`;

function homeText(settings: AppSettings): string {
  return settings.homeLat !== null && settings.homeLon !== null ? formatDdm(settings.homeLat, settings.homeLon) : "";
}

/** The settings dialog; every control saves at once through onChange. */
export function SettingsDialog({ settings, onChange, onClose }: SettingsDialogProps) {
  const t = useTexts();
  const [nameDraft, setNameDraft] = useState(settings.cacherName ?? "");
  const [coordDraft, setCoordDraft] = useState(() => homeText(settings));
  const [coordError, setCoordError] = useState<string | null>(null);
  const [logInfo, setLogInfo] = useState<ErrorLogInfo | null>(null);

  const refreshLogInfo = useCallback(() => {
    invoke("get_error_log_info").then(setLogInfo, () => setLogInfo(null));
  }, []);

  // Refill the drafts on opening and whenever the stored name or home changes.
  const { cacherName, homeLat, homeLon } = settings;
  useEffect(() => {
    setNameDraft(cacherName ?? "");
    setCoordDraft(homeLat !== null && homeLon !== null ? formatDdm(homeLat, homeLon) : "");
    setCoordError(null);
    refreshLogInfo();
  }, [cacherName, homeLat, homeLon, refreshLogInfo]);

  const part = { settings, t, onChange };
  return (
    <Dialog backdropId="settings-backdrop" className="modal-card settings-modal" titleId="settings-modal-title" id="settings-dialog" onClose={onClose}>
        <DialogTitleBar titleId="settings-modal-title" icon={Settings} closeId="settings-close" closeLabel={t.close}>
          {t.settingsTitle}
        </DialogTitleBar>
        <div className="settings-body">
          <div className="settings-columns">
            <ChoiceColumn {...part} />
            <div className="settings-column">
              <CacherNameBlock {...part} draft={nameDraft} onDraftChange={setNameDraft} />
              <div className="settings-divider" />
              <HomeCoordsBlock
                {...part}
                draft={coordDraft}
                error={coordError}
                onDraftChange={setCoordDraft}
                onErrorChange={setCoordError}
              />
              <div className="settings-divider" />
              <LabFindsRow {...part} />
              <div className="settings-divider" />
              <ErrorLogBlock info={logInfo} onRefresh={refreshLogInfo} />
            </div>
          </div>
        </div>
        <div className="modal-footer">
          <span className="settings-footer-version mono">{APP_VERSION_TEXT}</span>
          <span className="spacer" />
          <button type="button" id="settings-close-footer" className="btn btn-primary btn-sm" onClick={onClose}>
            {t.close}
          </button>
        </div>
    </Dialog>
  );
}
