import type { LucideIcon } from "lucide-react";

/** The still empty view of a tab whose content is not built yet. */
export function TabPlaceholder({ id, icon: Icon, title }: { id: string; icon: LucideIcon; title: string }) {
  return (
    <div className="empty-state-panel tab-placeholder" id={id}>
      <div className="empty-state-card">
        <Icon size={28} className="empty-icon" aria-hidden />
        <h2>{title}</h2>
      </div>
    </div>
  );
}
