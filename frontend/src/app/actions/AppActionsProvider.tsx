import type { ReactNode } from "react";
import { DbActionsContext } from "../../dbmanager/DbActionsContext";
import type { DatabaseActions } from "../../dbmanager/useDatabaseActions";
import { TransferActionsContext, type TransferActions } from "../../transfers/TransferActionsContext";
import { WorkspaceActionsContext, type CacheWorkspaceActions } from "./WorkspaceActionsContext";

interface Props {
  database: DatabaseActions;
  transfers: TransferActions;
  workspace: CacheWorkspaceActions;
  children: ReactNode;
}

/** The root's actions, one context per concern, for the parts that start them (top bar, caches tab). */
export function AppActionsProvider({ database, transfers, workspace, children }: Props) {
  return (
    <DbActionsContext.Provider value={database}>
      <TransferActionsContext.Provider value={transfers}>
        <WorkspaceActionsContext.Provider value={workspace}>{children}</WorkspaceActionsContext.Provider>
      </TransferActionsContext.Provider>
    </DbActionsContext.Provider>
  );
}
