import { requiredContext } from "../ui/context/requiredContext";
import type { useImportExportActions } from "./useImportExportActions";

/** The main window's imports and exports: their state and the handlers that start them. */
export type TransferActions = ReturnType<typeof useImportExportActions>;

export const [TransferActionsContext, useTransferActions] = requiredContext<TransferActions>("TransferActionsContext");
