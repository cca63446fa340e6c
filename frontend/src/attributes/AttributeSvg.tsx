import type { ReactNode } from "react";

/** An outline drawing on the 24 × 24 grid, drawn like the lucide icons. */
export function AttributeSvg({ size, children }: { size: number; children: ReactNode }) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.9}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      {children}
    </svg>
  );
}

export function AttributeTextGlyph({ text, sub }: { text: string; sub?: string }) {
  return (
    <span className="attr-svg-text">
      <span className="attr-svg-text-main">{text}</span>
      {sub && <span className="attr-svg-text-sub">{sub}</span>}
    </span>
  );
}
