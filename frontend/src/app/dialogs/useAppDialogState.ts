import { useCallback, useMemo, useState } from "react";
import type { AppDialog, AppMenu } from "./appDialog";
import type { AppDialogs } from "./AppDialogsContext";

/**
 * The root's one value for the open dialog and one for the open menu. Each
 * opening gets a new `dialogKey`, so a dialog opened anew starts fresh even in
 * place of one of its own kind.
 */
export function useAppDialogState(): AppDialogs & { dialogKey: number; closeMenus: () => void } {
  const [open, setOpen] = useState<{ dialog: AppDialog | null; key: number }>({ dialog: null, key: 0 });
  const [menu, setMenu] = useState<AppMenu | null>(null);
  const openDialog = useCallback((dialog: AppDialog) => {
    setMenu(null);
    setOpen((current) => ({ dialog, key: current.key + 1 }));
  }, []);
  const closeDialog = useCallback(() => setOpen((current) => ({ dialog: null, key: current.key })), []);
  const closeMenus = useCallback(() => setMenu(null), []);
  const { dialog, key: dialogKey } = open;
  return useMemo(
    () => ({ dialog, dialogKey, openDialog, closeDialog, menu, setMenu, closeMenus }),
    [dialog, dialogKey, openDialog, closeDialog, menu, closeMenus],
  );
}
