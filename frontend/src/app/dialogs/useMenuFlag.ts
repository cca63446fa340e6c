import { useCallback } from "react";
import type { SetMenuFlag } from "../../ui/menu/menuFlag";
import type { AppMenu } from "./appDialog";
import { useAppDialogs } from "./AppDialogsContext";

/** One menu's open flag over the window's single open menu: opening it closes the others. */
export function useMenuFlag(id: AppMenu): [boolean, SetMenuFlag] {
  const { menu, setMenu } = useAppDialogs();
  const setOpen = useCallback<SetMenuFlag>(
    (update) =>
      setMenu((current) => {
        const open = current === id;
        const next = typeof update === "function" ? update(open) : update;
        return next ? id : open ? null : current;
      }),
    [id, setMenu],
  );
  return [menu === id, setOpen];
}
