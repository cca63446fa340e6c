import { useEffect, useRef, type RefObject } from "react";
import type { SetMenuFlag } from "./menuFlag";

interface Menu {
  ref: RefObject<HTMLElement | null>;
  open: boolean;
  setOpen: SetMenuFlag;
}

/** One mouse-down listener on the document closes every open menu the press landed outside of. */
export function useCloseOnOutsidePress(menus: Menu[]) {
  const menusRef = useRef(menus);
  menusRef.current = menus;
  useEffect(() => {
    const onDown = (e: MouseEvent) => {
      const target = e.target as Node | null;
      for (const m of menusRef.current) {
        if (m.open && !(target && m.ref.current?.contains(target))) m.setOpen(false);
      }
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, []);
}
