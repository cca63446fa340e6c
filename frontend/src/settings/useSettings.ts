import { useCallback, useEffect, useRef, useState } from "react";
import { setCollationLanguage } from "../domain/collation";
import { invoke } from "../host/adapter";
import { applyTheme } from "../theme/applyTheme";
import { errorText } from "../host/errorText";
import type { AppSettings } from "../domain/appSettings";
import { loadStoredSettings, normalizeSettings, storeSettings } from "./normalizeSettings";
import type { UpdateCheckResult } from "../domain/updateCheck";

export interface UseSettingsOptions {
  /** Called with the back end's text when saving the settings failed. */
  onSaveError?: (text: string) => void;
}

/**
 * The application settings: the local copy from the first frame on, then the
 * back end's; every change goes to both. Also applies theme and language and
 * runs the update check at start.
 */
export function useSettings({ onSaveError }: UseSettingsOptions = {}) {
  const [settings, setSettings] = useState<AppSettings>(loadStoredSettings);
  const [updateInfo, setUpdateInfo] = useState<UpdateCheckResult | null>(null);
  const changeCount = useRef(0);
  const onSaveErrorRef = useRef(onSaveError);
  onSaveErrorRef.current = onSaveError;

  const adopt = useCallback((answer: unknown): AppSettings => {
    const next = normalizeSettings(answer);
    setSettings(next);
    storeSettings(next);
    return next;
  }, []);

  useEffect(() => {
    let alive = true;
    invoke("get_app_settings")
      .then(
        (answer) => (alive ? adopt(answer).checkForUpdates : false),
        () => alive && loadStoredSettings().checkForUpdates,
      )
      .then((check) => {
        if (!alive || !check) return;
        invoke("check_for_updates").then(
          (result) => {
            if (alive && result && result.updateAvailable === true) setUpdateInfo(result);
          },
          () => undefined,
        );
      });
    return () => {
      alive = false;
    };
  }, [adopt]);

  useEffect(() => applyTheme(settings.theme, settings.language), [settings.theme, settings.language]);
  // Set while rendering, not in an effect, so the sorts of this very render compare in the new language.
  setCollationLanguage(settings.language);

  const handleSettingsChange = useCallback(
    (next: AppSettings) => {
      const change = ++changeCount.current;
      setSettings(next);
      storeSettings(next);
      invoke("save_app_settings", { settings: next }).catch((e) => {
        onSaveErrorRef.current?.(errorText(e));
        // Show what the back end really holds, unless a newer change is under way.
        invoke("get_app_settings").then(
          (answer) => {
            if (change === changeCount.current) adopt(answer);
          },
          () => undefined,
        );
      });
    },
    [adopt],
  );

  return { settings, updateInfo, setUpdateInfo, handleSettingsChange };
}
