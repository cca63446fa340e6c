import { ModalBackdrop } from "../../app/dialog/ModalBackdrop";
import { useCallback, useEffect, useState } from "react";
import { Settings, X } from "lucide-react";
import { invoke } from "../../host/adapter";
import { formatDdm } from "../../domain/coordinates";
import type { UiTextTable } from "../../i18n/uiTexts";
import type { AppSettings } from "../../domain/appSettings";
import { CacherNameBlock } from "./CacherNameBlock";
import { ChoiceColumn } from "./ChoiceColumn";
import { ErrorLogBlock } from "./ErrorLogBlock";
import type { ErrorLogInfo } from "./errorLogInfo";
import { HomeCoordsBlock } from "./HomeCoordsBlock";
import { LabFindsRow } from "./LabFindsRow";
import { useEscapeKey } from "../../app/keys/useEscapeKey";
import { PRODUCT_NAME, builtInVersion } from "../../domain/productInfo";

export interface SettingsDialogProps {
  open: boolean;
  settings: AppSettings;
  t: UiTextTable;
  onChange: (settings: AppSettings) => void;
  onClose: () => void;
}

export const APP_VERSION_TEXT = `${PRODUCT_NAME} ${builtInVersion}`;

/** The settings dialog; every control saves at once through onChange. */
export function SettingsDialog(props: SettingsDialogProps) {
  return props.open ? <SettingsDialogCard {...props} /> : null;
}

function homeText(settings: AppSettings): string {
  return settings.homeLat !== null && settings.homeLon !== null ? formatDdm(settings.homeLat, settings.homeLon) : "";
}

function SettingsDialogCard({ settings, t, onChange, onClose }: SettingsDialogProps) {
  const [nameDraft, setNameDraft] = useState(settings.cacherName ?? "");
  const [coordDraft, setCoordDraft] = useState(() => homeText(settings));
  const [coordError, setCoordError] = useState<string | null>(null);
  const [logInfo, setLogInfo] = useState<ErrorLogInfo | null>(null);

  const refreshLogInfo = useCallback(() => {
    invoke<ErrorLogInfo>("get_error_log_info").then(setLogInfo, () => setLogInfo(null));
  }, []);

  // Refill the drafts on opening and whenever the stored name or home changes.
  const { cacherName, homeLat, homeLon } = settings;
  useEffect(() => {
    setNameDraft(cacherName ?? "");
    setCoordDraft(homeLat !== null && homeLon !== null ? formatDdm(homeLat, homeLon) : "");
    setCoordError(null);
    refreshLogInfo();
  }, [cacherName, homeLat, homeLon, refreshLogInfo]);

  useEscapeKey(true, onClose);

  const part = { settings, t, onChange };
  return (
    <ModalBackdrop id="settings-backdrop" onPress={onClose}>
      <div className="modal-card settings-modal" role="dialog" aria-modal="true" aria-labelledby="settings-modal-title" id="settings-dialog">
        <div className="modal-header">
          <h3 id="settings-modal-title" className="modal-title-with-icon">
            <Settings size={16} aria-hidden />
            {t.settingsTitle}
          </h3>
          <button type="button" id="settings-close" className="icon-btn" title={t.close} aria-label={t.close} onClick={onClose}>
            <X size={15} aria-hidden />
          </button>
        </div>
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
              <ErrorLogBlock t={t} info={logInfo} onRefresh={refreshLogInfo} />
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
      </div>
    </ModalBackdrop>
  );
}
