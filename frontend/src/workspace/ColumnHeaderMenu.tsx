import { useEffect, useRef } from "react";
import { Check, ChevronDown, ChevronUp, RotateCcw } from "lucide-react";
import { columnMenuLabel, findColumn } from "./columns";
import { canToggleColumn, type ColumnPrefs } from "./columnPrefs";
import { useOverlay } from "../ui/overlay/overlayStore";
import { useTexts } from "../ui/context/TextsContext";

interface Props {
  x: number;
  y: number;
  prefs: ColumnPrefs;
  onToggleColumnVisibility: (id: string) => void;
  onMoveColumn: (id: string, step: -1 | 1) => void;
  onResetColumnsToDefault: () => void;
  onClose: () => void;
}

/** Show, hide and arrange the columns; closes on a press outside, a window resize or Escape. */
export function ColumnHeaderMenu({ x, y, prefs, onToggleColumnVisibility, onMoveColumn, onResetColumnsToDefault, onClose }: Props) {
  const t = useTexts();
  useOverlay();
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const press = (e: MouseEvent) => {
      if (ref.current && !ref.current.contains(e.target as Node)) onClose();
    };
    const key = (e: KeyboardEvent) => {
      if (e.key === "Escape") onClose();
    };
    window.addEventListener("mousedown", press);
    window.addEventListener("resize", onClose);
    window.addEventListener("keydown", key);
    return () => {
      window.removeEventListener("mousedown", press);
      window.removeEventListener("resize", onClose);
      window.removeEventListener("keydown", key);
    };
  }, [onClose]);

  const hidden = new Set(prefs.hidden);
  return (
    <div ref={ref} className="context-menu header-column-menu" style={{ left: x, top: y }} onContextMenu={(e) => e.preventDefault()}>
      <div className="context-menu-header">{t.colMenuTitle}</div>
      <div className="context-menu-divider" />
      <div className="column-menu-list">
        {prefs.order.map((id, i) => {
          const col = findColumn(id);
          if (!col) return null;
          const visible = !hidden.has(id);
          return (
            <div key={id} className="column-menu-row">
              <button
                type="button"
                className={`context-menu-item column-menu-item${visible ? " is-checked" : ""}`}
                data-col-toggle={id}
                disabled={!canToggleColumn(prefs, id)}
                onClick={() => onToggleColumnVisibility(id)}
              >
                <span className={`column-check-box${visible ? " checked" : ""}`}>{visible && <Check size={11} />}</span>
                <span className="column-menu-label">{columnMenuLabel(col, t)}</span>
              </button>
              <span className="column-order-btns">
                <button type="button" className="column-order-btn" title={t.colMoveLeft} aria-label={t.colMoveLeft} disabled={i === 0} onClick={() => onMoveColumn(id, -1)}>
                  <ChevronUp size={13} />
                </button>
                <button
                  type="button"
                  className="column-order-btn"
                  title={t.colMoveRight}
                  aria-label={t.colMoveRight}
                  disabled={i === prefs.order.length - 1}
                  onClick={() => onMoveColumn(id, 1)}
                >
                  <ChevronDown size={13} />
                </button>
              </span>
            </div>
          );
        })}
      </div>
      <div className="context-menu-divider" />
      <button type="button" className="context-menu-item" onClick={onResetColumnsToDefault}>
        <RotateCcw size={14} />
        {t.colMenuResetDefaults}
      </button>
    </div>
  );
}
