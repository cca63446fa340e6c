import { describe, expect, it, vi } from "vitest";
import { renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { useDbActions } from "../../dbmanager/DbActionsContext";
import type { DatabaseActions } from "../../dbmanager/useDatabaseActions";
import { useTransferActions, type TransferActions } from "../../transfers/TransferActionsContext";
import { AppActionsProvider } from "./AppActionsProvider";
import { useWorkspaceActions, type CacheWorkspaceActions } from "./WorkspaceActionsContext";

// The actions have no harmless default: a part drawn outside the root's
// provider would otherwise show menus whose entries silently do nothing.
describe("the root's action contexts", () => {
  const readers = [
    { name: "DbActionsContext", read: useDbActions },
    { name: "TransferActionsContext", read: useTransferActions },
    { name: "WorkspaceActionsContext", read: useWorkspaceActions },
  ];

  it.each(readers)("$name fails outside its provider, naming itself", ({ name, read }) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => renderHook(() => read())).toThrow(`${name}: used outside its provider`);
  });

  it("hands each reader its own concern's actions", () => {
    const database = { openCreateDialog: vi.fn() } as unknown as DatabaseActions;
    const transfers = { handleImportGpx: vi.fn() } as unknown as TransferActions;
    const workspace = { onSearchChange: vi.fn() } as unknown as CacheWorkspaceActions;
    const wrapper = ({ children }: { children: ReactNode }) => (
      <AppActionsProvider database={database} transfers={transfers} workspace={workspace}>
        {children}
      </AppActionsProvider>
    );
    const { result } = renderHook(() => [useDbActions(), useTransferActions(), useWorkspaceActions()], { wrapper });
    expect(result.current[0]).toBe(database);
    expect(result.current[1]).toBe(transfers);
    expect(result.current[2]).toBe(workspace);
  });
});
