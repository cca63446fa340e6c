import type { ComponentType, ReactNode } from "react";

export interface Choice<T extends string> {
  value: T;
  label: string;
  icon?: ComponentType<{ size?: number; "aria-hidden"?: boolean }>;
}

interface Props<T extends string> {
  name: string;
  icon: ReactNode;
  label: string;
  description: string;
  choices: Array<Choice<T>>;
  value: T;
  onSelect: (value: T) => void;
}

/** One option of the settings dialog: title and description left, a segmented choice right. */
export function SettingsChoiceRow<T extends string>({ name, icon, label, description, choices, value, onSelect }: Props<T>) {
  return (
    <div className="settings-row" id={`settings-row-${name}`}>
      <SettingsTitle icon={icon} label={label} description={description} />
      <div className="segmented-control" role="group" aria-label={label}>
        {choices.map(({ value: v, label: text, icon: Icon }) => (
          <button
            key={v}
            type="button"
            id={`settings-${name}-${v}`}
            className={`segmented-btn${v === value ? " active" : ""}`}
            aria-pressed={v === value}
            onClick={() => onSelect(v)}
          >
            {Icon && <Icon size={13} aria-hidden />}
            {text}
          </button>
        ))}
      </div>
    </div>
  );
}

export function SettingsTitle({ icon, label, description }: { icon: ReactNode; label: string; description: string }) {
  return (
    <div className="settings-row-info">
      <div className="settings-row-title">
        {icon}
        <span>{label}</span>
      </div>
      <div className="settings-row-desc">{description}</div>
    </div>
  );
}
