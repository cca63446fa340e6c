import { useCallback, useEffect, useState } from "react";
import { getVersion, invoke, listen, unlisten } from "../host/adapter";
import { errorText } from "../host/errorText";
import type { UpdateCheckResult } from "../domain/updateCheck";
import { builtInVersion } from "../domain/productInfo";
import type { UpdateProgress } from "../update/updateProgress";
import { UPDATE_PROGRESS_EVENT } from "../update/UpdateDialog";

export type AboutPage = "main" | "changelog" | "licenses";

export type UpdateCheckState =
  | { status: "idle" | "checking" }
  | { status: "available" | "upToDate"; result: UpdateCheckResult }
  | { status: "error"; message: string };

const IDLE: UpdateCheckState = { status: "idle" };
const DOWNLOAD_START: UpdateProgress = { stage: "downloading", downloaded: 0, total: null, percent: null };

// The shell's version once it answered: a later opening whose query fails still shows it.
let shellVersion = builtInVersion;

/** The About dialog's state while it is open: version, update check, installation and page. */
export function useAboutState() {
  const [version, setVersion] = useState(() => shellVersion);
  const [check, setCheck] = useState<UpdateCheckState>(IDLE);
  const [installing, setInstalling] = useState(false);
  const [progress, setProgress] = useState<UpdateProgress | null>(null);
  const [page, setPage] = useState<AboutPage>("main");

  useEffect(() => {
    getVersion().then(
      (v) => {
        if (typeof v === "string" && v !== "") setVersion((shellVersion = v));
      },
      () => undefined,
    );
    const subscription = listen<UpdateProgress>(UPDATE_PROGRESS_EVENT, (e) => setProgress(e.payload));
    return () => unlisten(subscription);
  }, []);

  const checking = check.status === "checking";
  const checkForUpdates = useCallback(async () => {
    if (checking || installing) return;
    setCheck({ status: "checking" });
    try {
      const result = await invoke("check_for_updates");
      setCheck({ status: result.updateAvailable ? "available" : "upToDate", result });
    } catch (err) {
      setCheck({ status: "error", message: errorText(err) });
    }
  }, [checking, installing]);

  const install = useCallback(async () => {
    if (installing) return;
    setInstalling(true);
    setProgress(DOWNLOAD_START);
    try {
      await invoke("download_and_install_update");
    } catch (err) {
      setInstalling(false);
      setProgress(null);
      setCheck({ status: "error", message: errorText(err) });
    }
  }, [installing]);

  return { version, check, installing, progress, page, setPage, checkForUpdates, install };
}
