import { useEffect, useRef } from "react";
import { Pencil, Plus } from "lucide-react";
import { useTexts } from "../ui/context/TextsContext";
import { newDatabasePathPreview } from "./databaseFormat";
import { DatabaseNameDialog } from "./DatabaseNameDialog";
import type { RenameTarget } from "./useDatabaseActions";
import { useNameDialog } from "./useNameDialog";

export function CreateDatabaseDialog({ databasesDir, onCreate, onClose }: { databasesDir: string; onCreate: (name: string) => Promise<void>; onClose: () => void }) {
  const t = useTexts();
  const field = useNameDialog("", onCreate, onClose);
  return (
    <DatabaseNameDialog
      idPrefix="new-db"
      title={t.createModalTitle}
      label={t.createModalLabel}
      preview={databasesDir ? newDatabasePathPreview(databasesDir, field.name) : null}
      submitLabel={t.createModalSubmit}
      submitIcon={<Plus size={14} aria-hidden />}
      {...field}
      onClose={onClose}
    />
  );
}

export function RenameDatabaseDialog({ target, onRename, onClose }: { target: RenameTarget; onRename: (target: RenameTarget, name: string) => Promise<void>; onClose: () => void }) {
  const t = useTexts();
  const field = useNameDialog(target.name, (name) => onRename(target, name), onClose);
  const inputRef = useRef<HTMLInputElement>(null);
  // The frame has put the focus into the field; the old name is selected, so typing replaces it.
  useEffect(() => inputRef.current?.select(), []);
  return (
    <DatabaseNameDialog
      idPrefix="rename-db"
      title={t.renameModalTitle}
      label={t.renameModalLabel}
      preview={target.path}
      submitLabel={t.renameModalSubmit}
      submitIcon={<Pencil size={14} aria-hidden />}
      inputRef={inputRef}
      {...field}
      onClose={onClose}
    />
  );
}
