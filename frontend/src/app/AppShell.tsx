import { getVersion, invoke } from "../host/adapter";
import { answerText, useHostAnswer } from "./useHostAnswer";

/** Placeholder main window: shows what the host answers until the real shell exists. */
export function AppShell() {
  const version = useHostAnswer(() => getVersion());
  const settings = useHostAnswer(() => invoke("get_app_settings"));
  const dbStatus = useHostAnswer(() => invoke("get_db_status"));
  return (
    <div className="app-shell">
      <div className="placeholder-status selectable">
        <p id="placeholder-version">Sorvane {answerText(version)}</p>
        <p id="placeholder-settings">get_app_settings: {answerText(settings)}</p>
        <p id="placeholder-db-status">get_db_status: {answerText(dbStatus)}</p>
      </div>
    </div>
  );
}
