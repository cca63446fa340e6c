import { useRef, useState, type ReactNode } from "react";
import { DETAIL_DEFAULT_WIDTH, DETAIL_MIN_WIDTH, withDetailWidth, type ColumnPrefs } from "./columnPrefs";

interface Props {
  prefs: ColumnPrefs;
  /** The handle's tooltip. */
  resizeTooltip: string;
  preview: (p: ColumnPrefs) => void;
  commit: (next: ColumnPrefs, savedBefore?: ColumnPrefs) => void;
  children: ReactNode;
}

/** The detail panel beside the table with its width handle (dragging left widens it). */
export function DetailHost({ prefs, resizeTooltip, preview, commit, children }: Props) {
  const [active, setActive] = useState(false);
  const hostRef = useRef<HTMLElement>(null);
  const prefsRef = useRef(prefs);
  prefsRef.current = prefs;
  const width = prefs.detailWidth ?? DETAIL_DEFAULT_WIDTH;

  const start = (e: React.MouseEvent) => {
    if (e.button !== 0) return;
    e.preventDefault();
    const before = prefsRef.current;
    const startX = e.clientX;
    const startWidth = width;
    const split = hostRef.current?.parentElement?.clientWidth || window.innerWidth;
    const upper = Math.max(320, Math.min(900, Math.floor(split - 240)));
    setActive(true);
    document.body.classList.add("col-resizing");
    const move = (m: MouseEvent) => {
      const w = Math.min(upper, Math.max(DETAIL_MIN_WIDTH, startWidth + (startX - m.clientX)));
      preview(withDetailWidth(prefsRef.current, Math.round(w)));
    };
    const up = () => {
      window.removeEventListener("mousemove", move);
      window.removeEventListener("mouseup", up);
      document.body.classList.remove("col-resizing");
      setActive(false);
      commit(prefsRef.current, before);
    };
    window.addEventListener("mousemove", move);
    window.addEventListener("mouseup", up);
  };

  return (
    <>
      <div
        className={`detail-resize-handle${active ? " active" : ""}`}
        role="separator"
        aria-orientation="vertical"
        title={resizeTooltip}
        onMouseDown={start}
        onDoubleClick={() => commit(withDetailWidth(prefsRef.current, undefined))}
      />
      <aside className="detail-drawer" ref={hostRef} style={{ width }}>
        {children}
      </aside>
    </>
  );
}
