import type { ReactNode } from "react";
import { CircleQuestionMark } from "lucide-react";
import { AttributeSvg, AttributeTextGlyph } from "./AttributeSvg";
import { findAttribute } from "./catalog";
import { attributeDrawings } from "./drawings";

/** The glyph of an attribute at `size` px; the question-mark circle for an id the catalogue lacks. */
export function attributeGlyph(id: number, size: number): ReactNode {
  const glyph = findAttribute(id)?.glyph;
  if (!glyph) return <CircleQuestionMark size={size} aria-hidden="true" />;
  if (glyph.kind === "icon") {
    const Icon = glyph.icon;
    return <Icon size={size} aria-hidden="true" />;
  }
  if (glyph.kind === "text") return <AttributeTextGlyph text={glyph.text} sub={glyph.sub} />;
  return <AttributeSvg size={size}>{attributeDrawings[id]}</AttributeSvg>;
}

/** Glyph size inside a tile: 0.6 of the tile, whole pixels, at least 12. */
export function glyphSizeFor(tileSize: number): number {
  return Math.max(12, Math.round(tileSize * 0.6));
}

interface Props {
  id: number;
  inc?: boolean;
  size?: number;
  title?: string;
  className?: string;
}

function stateClass(inc: boolean | undefined): string {
  if (inc === true) return "attr-icon-yes";
  if (inc === false) return "attr-icon-no";
  return "attr-icon-neutral";
}

/** A square attribute tile in its yes, no or neutral state; "no" is crossed out by a slash. */
export function AttributeIcon({ id, inc, size = 30, title, className = "" }: Props) {
  return (
    <span
      className={`attr-icon-tile ${stateClass(inc)}${className ? ` ${className}` : ""}`}
      style={{ width: size, height: size }}
      title={title}
      aria-label={title}
      role={title ? "img" : undefined}
    >
      {attributeGlyph(id, glyphSizeFor(size))}
      {inc === false && (
        <svg className="attr-icon-slash" viewBox="0 0 30 30" aria-hidden="true">
          <line x1="4.5" y1="25.5" x2="25.5" y2="4.5" stroke="currentColor" strokeWidth={2.8} strokeLinecap="round" />
        </svg>
      )}
    </span>
  );
}
