import { Trash2, User } from "lucide-react";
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
        <input
          id="settings-cacher-name"
          className="modal-input"
          type="text"
          autoComplete="off"
          spellCheck={false}
          aria-label={t.settingsCacherNameLabel}
          placeholder={t.settingsCacherNamePlaceholder}
          value={draft}
          onChange={(e) => type(e.target.value)}
        />
        {settings.cacherName && (
          <button
            type="button"
            id="settings-cacher-name-clear"
            className="btn btn-secondary btn-sm"
            title={t.settingsCacherNameClear}
            aria-label={t.settingsCacherNameClear}
            onClick={clear}
          >
            <Trash2 size={14} aria-hidden />
          </button>
        )}
      </div>
    </div>
  );
}
