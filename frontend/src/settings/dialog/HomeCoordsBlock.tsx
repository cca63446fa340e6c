import { Check, House } from "lucide-react";
import { DialogTextInput, TrashButton } from "./controls";
import { formatDdm, formatDecimalCoords, parseCoordinates } from "../../domain/coordinates";
import { SettingsTitle } from "./SettingsChoiceRow";
import type { SettingsPartProps } from "./types";

interface Props extends SettingsPartProps {
  draft: string;
  error: string | null;
  onDraftChange: (text: string) => void;
  onErrorChange: (error: string | null) => void;
}

export function HomeCoordsBlock({ settings, t, onChange, draft, error, onDraftChange, onErrorChange }: Props) {
  const parsed = parseCoordinates(draft);
  const blank = draft.trim() === "";
  const hasHome = settings.homeLat !== null && settings.homeLon !== null;

  const apply = () => {
    if (blank) {
      onChange({ ...settings, homeLat: null, homeLon: null, gcProfileSyncDismissedHome: false });
      return;
    }
    if (!parsed) {
      onErrorChange(t.settingsHomeCoordsInvalid);
      return;
    }
    onDraftChange(formatDdm(parsed.lat, parsed.lon));
    onChange({ ...settings, homeLat: parsed.lat, homeLon: parsed.lon });
  };
  const clear = () => {
    onDraftChange("");
    onErrorChange(null);
    onChange({ ...settings, homeLat: null, homeLon: null, gcProfileSyncDismissedHome: false });
  };

  let line: { text: string; className: string } | null = null;
  if (error) line = { text: error, className: "modal-error" };
  else if (parsed) line = { text: `${formatDdm(parsed.lat, parsed.lon)} · ${formatDecimalCoords(parsed.lat, parsed.lon)}`, className: "settings-home-preview" };
  else if (!hasHome) line = { text: t.settingsHomeCoordsNotSet, className: "settings-home-preview muted" };

  return (
    <div className="settings-block" id="settings-block-home-coords">
      <SettingsTitle icon={<House size={14} aria-hidden />} label={t.settingsHomeCoordsLabel} description={t.settingsHomeCoordsDesc} />
      <div className="settings-home-input-row">
        <DialogTextInput
          id="settings-home-coords"
          className="mono"
          aria-label={t.settingsHomeCoordsLabel}
          placeholder={t.settingsHomeCoordsPlaceholder}
          value={draft}
          onChange={(e) => {
            onDraftChange(e.target.value);
            onErrorChange(null);
          }}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              apply();
            }
          }}
        />
        <button
          type="button"
          id="settings-home-coords-apply"
          className="btn btn-primary btn-sm"
          disabled={!blank && !parsed}
          onClick={apply}
        >
          <Check size={14} aria-hidden />
          {t.settingsHomeCoordsApply}
        </button>
        {hasHome && (
          <TrashButton id="settings-home-coords-clear" title={t.settingsHomeCoordsClear} onClick={clear} />
        )}
      </div>
      {line && (
        <div id="settings-home-coords-line" className={line.className} role={error ? "alert" : undefined}>
          {line.text}
        </div>
      )}
    </div>
  );
}
