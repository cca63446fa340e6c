import { useEffect, useRef, useState } from "react";
import { Check, Copy, Pencil, Save, StickyNote } from "lucide-react";
import { useTexts } from "../../ui/context/TextsContext";

interface Props {
  gcCode: string;
  note: string | null;
  copiedKey: string | null;
  onCopyText: (key: string, text: string) => void;
  /** Answers whether the note was stored; after a failure the editor stays open with the draft. */
  onSavePersonalNote: (code: string, note: string | null) => Promise<boolean>;
}

export function PersonalNoteSection({ gcCode, note, copiedKey, onCopyText, onSavePersonalNote }: Props) {
  const t = useTexts();
  const [editing, setEditing] = useState(false);
  const [saving, setSaving] = useState(false);
  const [draft, setDraft] = useState(note ?? "");
  const area = useRef<HTMLTextAreaElement>(null);

  useEffect(() => {
    setEditing(false);
    setDraft(note ?? "");
    // Only another cache starts over; a changed note of the same cache is shown when not editing.
  }, [gcCode]);
  useEffect(() => {
    if (editing) area.current?.focus();
  }, [editing]);

  const start = (text: string) => {
    setDraft(text);
    setEditing(true);
  };
  const cancel = () => {
    setEditing(false);
    setDraft(note ?? "");
  };
  const save = async () => {
    if (saving) return;
    setSaving(true);
    const trimmed = draft.trim();
    const ok = await onSavePersonalNote(gcCode, trimmed === "" ? null : trimmed);
    setSaving(false);
    if (ok) setEditing(false);
  };

  const hasText = note !== null && note.trim() !== "";
  return (
    <div className="detail-section">
      <div className="section-header-row">
        <span className="section-label">{t.detailPersonalNote}</span>
        {!editing && (
          <div className="personal-note-header-actions">
            {note !== null && note !== "" && (
              <button type="button" className="btn-link" onClick={() => onCopyText("detail-note", note)}>
                {copiedKey === "detail-note" ? <Check size={12} aria-hidden /> : <Copy size={12} aria-hidden />} {t.copy}
              </button>
            )}
            <button type="button" className="btn-link personal-note-edit" onClick={() => start(note ?? "")}>
              <Pencil size={12} aria-hidden /> {t.edit}
            </button>
          </div>
        )}
      </div>
      {editing ? (
        <div className="personal-note-editor">
          <textarea
            ref={area}
            className="modal-textarea personal-note-textarea"
            rows={4}
            placeholder={t.detailPersonalNotePlaceholder}
            value={draft}
            onChange={(e) => setDraft(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) {
                e.preventDefault();
                void save();
              } else if (e.key === "Escape") {
                e.preventDefault();
                e.stopPropagation();
                cancel();
              }
            }}
          />
          <div className="personal-note-actions">
            <span className="personal-note-shortcut">{t.detailPersonalNoteShortcut}</span>
            <span className="toolbar-spacer" />
            <button type="button" className="btn btn-secondary btn-xs" disabled={saving} onClick={cancel}>
              {t.cancel}
            </button>
            <button type="button" className="btn btn-primary btn-xs personal-note-save" disabled={saving} onClick={() => void save()}>
              <Save size={12} aria-hidden />
              {saving ? t.saving : t.save}
            </button>
          </div>
        </div>
      ) : hasText ? (
        <div className="personal-note-box selectable">{note}</div>
      ) : (
        <button type="button" className="userdata-empty-btn" onClick={() => start("")}>
          <StickyNote size={13} aria-hidden /> {t.detailPersonalNoteAddBtn}
        </button>
      )}
    </div>
  );
}
