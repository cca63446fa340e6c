import { Pencil, Plus } from "lucide-react";
import type { UiTextTable } from "../i18n/uiTexts";
import { newDatabasePathPreview } from "./databaseFormat";
import { DatabaseNameDialog } from "./DatabaseNameDialog";
import type { DatabaseActions } from "./useDatabaseActions";

export function CreateDatabaseDialog({ dialog, databasesDir, t }: { dialog: DatabaseActions["createDialog"]; databasesDir: string; t: UiTextTable }) {
  if (!dialog.open) return null;
  return (
    <DatabaseNameDialog
      idPrefix="new-db"
      title={t.createModalTitle}
      label={t.createModalLabel}
      name={dialog.name}
      preview={databasesDir ? newDatabasePathPreview(databasesDir, dialog.name) : null}
      error={dialog.error}
      submitLabel={t.createModalSubmit}
      submitIcon={<Plus size={14} aria-hidden />}
      inputRef={dialog.inputRef}
      t={t}
      onNameChange={dialog.onNameChange}
      onSubmit={dialog.onSubmit}
      onClose={dialog.onClose}
    />
  );
}

export function RenameDatabaseDialog({ dialog, t }: { dialog: DatabaseActions["renameDialog"]; t: UiTextTable }) {
  if (!dialog.target) return null;
  return (
    <DatabaseNameDialog
      idPrefix="rename-db"
      title={t.renameModalTitle}
      label={t.renameModalLabel}
      name={dialog.name}
      preview={dialog.target.path}
      error={dialog.error}
      submitLabel={t.renameModalSubmit}
      submitIcon={<Pencil size={14} aria-hidden />}
      inputRef={dialog.inputRef}
      t={t}
      onNameChange={dialog.onNameChange}
      onSubmit={dialog.onSubmit}
      onClose={dialog.onClose}
    />
  );
}
