import type { CacheForm } from "./cacheEditModel";
import { useTexts } from "../ui/context/TextsContext";

interface Props {
  form: CacheForm;
  onChange: (update: (f: CacheForm) => CacheForm) => void;
}

type AreaKey = "personalNote" | "userData1" | "userData2" | "userData3" | "userData4" | "hint" | "shortDescription" | "longDescription";

function Area({ form, onChange, field, label, rows, placeholder }: Omit<Props, "t"> & { field: AreaKey; label: string; rows: number; placeholder?: string }) {
  return (
    <label className="form-field">
      <span className="modal-label">{label}</span>
      <textarea
        className="modal-input"
        data-testid={`edit-${field}`}
        rows={rows}
        placeholder={placeholder}
        value={form[field]}
        onChange={(e) => {
          const value = e.target.value;
          onChange((f) => ({ ...f, [field]: value }));
        }}
      />
    </label>
  );
}

/** The personal note and the four free user data fields. */
export function CacheEditUserDataTab(p: Props) {
  const {  } = p;
  const t = useTexts();
  return (
    <div className="edit-tab-panel" data-testid="edit-tab-userdata">
      <div className="userdata-hint">{t.editUserDataHint}</div>
      <Area {...p} field="personalNote" label={t.editFieldPersonalNote} rows={3} placeholder={t.editFieldPersonalNotePlaceholder} />
      <div className="userdata-fields">
        {([1, 2, 3, 4] as const).map((n) => (
          <Area key={n} {...p} field={`userData${n}`} label={t.userDataField(n)} rows={2} placeholder={t.editUserDataPlaceholder(n)} />
        ))}
      </div>
    </div>
  );
}

/** Hint and both descriptions as plain text. */
export function CacheEditTextTab(p: Props) {
  const {  } = p;
  const t = useTexts();
  return (
    <div className="edit-tab-panel" data-testid="edit-tab-text">
      <Area {...p} field="hint" label={t.editFieldHint} rows={2} />
      <Area {...p} field="shortDescription" label={t.editFieldShortDesc} rows={3} />
      <Area {...p} field="longDescription" label={t.editFieldLongDesc} rows={7} />
    </div>
  );
}
