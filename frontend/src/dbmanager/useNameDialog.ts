import { useState, type FormEvent } from "react";
import { useDialogRun } from "../ui/dialog/useDialogRun";
import { useTexts } from "../ui/context/TextsContext";

/**
 * A database name dialog's field and run: a blank name is refused with its
 * text, the back end's refusal shows in the dialog, success closes it. A new
 * keystroke clears the error.
 */
export function useNameDialog(initialName: string, save: (name: string) => Promise<void>, onClose: () => void) {
  const t = useTexts();
  const [name, setName] = useState(initialName);
  const [blank, setBlank] = useState(false);
  const { error, setError, run } = useDialogRun(onClose);
  const onNameChange = (next: string) => {
    setName(next);
    setBlank(false);
    setError(null);
  };
  const onSubmit = (e?: FormEvent) => {
    e?.preventDefault();
    const trimmed = name.trim();
    setBlank(trimmed === "");
    if (trimmed === "") return;
    void run(() => save(trimmed), { close: true });
  };
  return { name, error: blank ? t.errEnterDbName : error, onNameChange, onSubmit };
}
