import type { ReactNode } from "react";
import { ExternalLink } from "lucide-react";
import { openUrl } from "../host/adapter";

/** Opens the address in the system's browser; an address the shell refuses does nothing. */
export function LinkButton({ url, className, children, title }: { url: string; className?: string; children: ReactNode; title?: string }) {
  return (
    <button type="button" className={`link-btn ${className ?? ""}`.trim()} title={title ?? url} onClick={() => void openUrl(url).catch(() => undefined)}>
      {children}
      <ExternalLink size={12} aria-hidden />
    </button>
  );
}
