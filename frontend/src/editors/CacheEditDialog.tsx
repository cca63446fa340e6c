import { useMemo, useState, type FormEvent } from "react";
import { Pencil, Plus } from "lucide-react";
import type { CacheRecord } from "../domain/cacheRecord";
import { Dialog } from "../ui/dialog/Dialog";
import { DialogTitleBar } from "../ui/dialog/DialogTitleBar";
import { useDialogRun } from "../ui/dialog/useDialogRun";
import { useLanguage, useTexts } from "../ui/context/TextsContext";
import { AttributePicker } from "../attributes/AttributePicker";
import { buildUpdateGeocache, createForm, editForm, filledUserDataCount, validateForm, type CacheForm, type EditTab } from "./cacheEditModel";
import { CacheEditGeneralTab } from "./CacheEditGeneralTab";
import { CacheEditTextTab, CacheEditUserDataTab } from "./CacheEditTextTabs";
import { WaypointEditor } from "./WaypointEditor";
import type { UpdateGeocache } from "../domain/cacheRecord";

/** An attribute row as stored for the cache; its name is kept for ids the catalogue does not know. */
export interface StoredAttribute {
  attributeId: number;
  name: string;
}

export interface CacheEditDialogProps {
  /** The cache's full record as `get_cache_detail` answers it (never a row of the list); null to create one. */
  cache: CacheRecord | null;
  storedAttributes?: readonly StoredAttribute[];
  existingGcCodes?: readonly string[];
  initialTab?: EditTab;
  onSave: (data: UpdateGeocache) => Promise<void>;
  onWaypointsChanged: () => void;
  onClose: () => void;
}

const NONE: readonly never[] = [];

function TabButton({ tab, active, label, badge, onPick }: { tab: EditTab; active: boolean; label: string; badge: number; onPick: (tab: EditTab) => void }) {
  return (
    <button type="button" className={active ? "edit-tab-btn active" : "edit-tab-btn"} data-testid={`edit-tab-btn-${tab}`} onClick={() => onPick(tab)}>
      {label}
      {badge > 0 && <span className="tab-count">{badge}</span>}
    </button>
  );
}

/** The cache editor, for one cache or a new one; mounted anew on each opening. */
export function CacheEditDialog(p: CacheEditDialogProps) {
  const { cache } = p;
  const t = useTexts();
  const lang = useLanguage();
  const createMode = cache === null;
  const existing = p.existingGcCodes ?? NONE;
  const [form, setForm] = useState<CacheForm>(() => (cache ? editForm(cache) : createForm()));
  const [tab, setTab] = useState<EditTab>(() => (createMode && p.initialTab === "waypoints" ? "general" : (p.initialTab ?? "general")));
  const [invalid, setInvalid] = useState<string | null>(null);
  const save = useDialogRun(p.onClose);
  const saving = save.busy;
  const error = invalid ?? save.error;
  const storedNames = useMemo(() => new Map((p.storedAttributes ?? NONE).map((a) => [a.attributeId, a.name])), [p.storedAttributes]);

  const close = () => {
    if (!saving) p.onClose();
  };

  const submit = async (e?: FormEvent) => {
    e?.preventDefault();
    if (saving) return;
    const problem = validateForm(form, createMode, existing, t);
    if (problem) {
      setTab("general");
      setInvalid(problem);
      return;
    }
    setInvalid(null);
    await save.run(() => p.onSave(buildUpdateGeocache(form, { createMode, gcCode: cache?.gcCode ?? "", storedAttributeNames: storedNames })), { close: true });
  };

  const tabs: Array<[EditTab, string, number]> = [
    ["general", t.editTabGeneral, 0],
    ...(cache ? [["waypoints", t.editTabWaypoints, cache.waypointCount] as [EditTab, string, number]] : []),
    ["attributes", t.editTabAttributes, form.attributes.length],
    ["userdata", t.editTabUserData, filledUserDataCount(form)],
    ["text", t.editTabText, 0],
  ];
  const tabProps = { form, t, onChange: setForm };

  return (
    <Dialog backdropId="edit-cache-backdrop" className="modal-card edit-cache-modal" titleId="edit-cache-title" cardProps={{ "data-testid": "cache-edit-dialog" }} busy={saving} onClose={p.onClose}>
        <DialogTitleBar titleId="edit-cache-title" icon={cache ? Pencil : Plus} closeLabel={t.close}>
          {cache ? t.editModalTitle(cache.gcCode) : t.createCacheModalTitle}
        </DialogTitleBar>
        <div className="edit-tabs edit-modal-tabs">
          {tabs.map(([id, label, badge]) => (
            <TabButton key={id} tab={id} active={tab === id} label={label} badge={badge} onPick={setTab} />
          ))}
        </div>
        <form className="edit-modal-form" onSubmit={(e) => void submit(e)} noValidate>
          <div className="edit-modal-body">
            {tab === "general" && <CacheEditGeneralTab {...tabProps} createMode={createMode} existingGcCodes={existing} />}
            {tab === "waypoints" && cache && <WaypointEditor cache={cache} onWaypointsChanged={p.onWaypointsChanged} />}
            {tab === "attributes" && (
              <div className="edit-tab-panel" data-testid="edit-tab-attributes">
                <div className="userdata-hint">{t.editAttributesHint}</div>
                <AttributePicker selected={form.attributes} onChange={(attributes) => setForm((f) => ({ ...f, attributes }))} lang={lang} t={t} maxListHeight={360} />
              </div>
            )}
            {tab === "userdata" && <CacheEditUserDataTab {...tabProps} />}
            {tab === "text" && <CacheEditTextTab {...tabProps} />}
          </div>
          <div className="modal-footer">
            {error && (
              <div className="modal-error edit-form-error" data-testid="edit-error">
                {error}
              </div>
            )}
            <button type="button" className="btn btn-secondary btn-sm" onClick={close}>
              {t.cancel}
            </button>
            <button type="submit" className="btn btn-primary btn-sm" data-testid="edit-save" disabled={saving}>
              {saving ? t.saving : createMode ? t.createCacheSubmitBtn : t.save}
            </button>
          </div>
        </form>
    </Dialog>
  );
}
