import type { LucideIcon } from "lucide-react";

interface Props {
  id?: string;
  icon: LucideIcon;
  label: string;
  count?: number;
  title?: string;
  /** Absent while the action is not available yet; the entry is then disabled. */
  onSelect?: () => void;
  disabled?: boolean;
}

/** One entry of the top bar's import and export menus. */
export function MenuItem({ id, icon: Icon, label, count, title, onSelect, disabled }: Props) {
  return (
    <button type="button" id={id} className="dropdown-item" title={title} disabled={disabled || !onSelect} onClick={onSelect}>
      <Icon size={14} className="accent-icon" aria-hidden />
      <span>{label}</span>
      {count !== undefined && <span className="dropdown-item-count">{count}</span>}
    </button>
  );
}
