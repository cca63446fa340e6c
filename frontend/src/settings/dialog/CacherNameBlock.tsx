import { User } from "lucide-react";
import { DialogTextInput, TrashButton } from "./controls";
import { SettingsTitle } from "./SettingsChoiceRow";
import type { SettingsPartProps } from "./types";

interface Props extends SettingsPartProps {
  draft: string;
  onDraftChange: (text: string) => void;
}

export function CacherNameBlock({ settings, t, onChange, draft, onDraftChange }: Props) {
  const type = (text: string) => {
    onDraftChange(text);
    const name = text.trim() || null;
    onChange({
      ...settings,
      cacherName: name,
      gcProfileSyncDismissedName: name ? settings.gcProfileSyncDismissedName : false,
    });
  };
  const clear = () => {
    onDraftChange("");
    onChange({ ...settings, cacherName: null, gcProfileSyncDismissedName: false });
  };
  return (
    <div className="settings-block" id="settings-block-cacher-name">
      <SettingsTitle icon={<User size={14} aria-hidden />} label={t.settingsCacherNameLabel} description={t.settingsCacherNameDesc} />
      <div className="settings-home-input-row">
        <DialogTextInput
          id="settings-cacher-name"
          aria-label={t.settingsCacherNameLabel}
          placeholder={t.settingsCacherNamePlaceholder}
          value={draft}
          onChange={(e) => type(e.target.value)}
        />
        {settings.cacherName && (
          <TrashButton id="settings-cacher-name-clear" title={t.settingsCacherNameClear} onClick={clear} />
        )}
      </div>
    </div>
  );
}
