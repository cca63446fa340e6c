import { FileExclamationPoint, FolderOpen } from "lucide-react";
import { TrashButton } from "./controls";
import { invoke } from "../../host/adapter";
import { errorLogLine, type ErrorLogInfo } from "../../domain/errorLogInfo";
import { SettingsTitle } from "./SettingsChoiceRow";
import { useTexts } from "../../ui/context/TextsContext";

interface Props {
  info: ErrorLogInfo | null;
  onRefresh: () => void;
}

export function ErrorLogBlock({ info, onRefresh }: Props) {
  const t = useTexts();
  const exists = info?.exists === true;
  const open = () => {
    invoke("open_error_log").catch(() => undefined);
  };
  const clear = () => {
    invoke("clear_error_log").then(onRefresh, onRefresh);
  };
  return (
    <div className="settings-block" id="settings-block-error-log">
      <SettingsTitle
        icon={<FileExclamationPoint size={14} aria-hidden />}
        label={t.settingsErrorLogLabel}
        description={t.settingsErrorLogDesc}
      />
      <div className="settings-home-input-row">
        <button type="button" id="settings-error-log-open" className="btn btn-secondary btn-sm" onClick={open}>
          <FolderOpen size={14} aria-hidden />
          {exists ? t.settingsErrorLogOpen : t.settingsErrorLogOpenDir}
        </button>
        <TrashButton id="settings-error-log-clear" title={t.settingsErrorLogClear} disabled={!exists} onClick={clear} />
      </div>
      {info && (
        <div id="settings-error-log-info" className="settings-error-log-info mono" title={info.path}>
          {errorLogLine(info, t.settingsErrorLogEmpty)}
        </div>
      )}
    </div>
  );
}
