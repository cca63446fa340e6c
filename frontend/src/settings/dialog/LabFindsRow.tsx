import { FlaskConical } from "lucide-react";
import { labFindsFromText, MAX_LAB_FINDS } from "./labFinds";
import { SettingsTitle } from "./SettingsChoiceRow";
import type { SettingsPartProps } from "./types";

export function LabFindsRow({ settings, t, onChange }: SettingsPartProps) {
  return (
    <div className="settings-row" id="settings-row-lab-finds">
      <SettingsTitle icon={<FlaskConical size={14} aria-hidden />} label={t.settingsLabFindsLabel} description={t.settingsLabFindsDesc} />
      <input
        id="settings-lab-finds"
        className="modal-input settings-number-input mono"
        type="text"
        inputMode="numeric"
        autoComplete="off"
        aria-label={t.settingsLabFindsLabel}
        aria-valuemin={0}
        aria-valuemax={MAX_LAB_FINDS}
        value={String(settings.labCacheFinds)}
        onChange={(e) => onChange({ ...settings, labCacheFinds: labFindsFromText(e.target.value) })}
      />
    </div>
  );
}
