import { useMemo, useRef, useState, type FormEvent } from "react";
import { Pencil, Plus } from "lucide-react";
import type { CacheRecord } from "../domain/cacheRecord";
import { errorText } from "../host/errorText";
import { ModalTitleBar } from "../app/dialog/ModalTitleBar";
import { ModalBackdrop } from "../app/dialog/ModalBackdrop";
import { useEscapeKey } from "../app/keys/useEscapeKey";
import type { ToastKind } from "../app/toast/useToast";
import { AttributePicker } from "../attributes/AttributePicker";
import type { UiTextTable } from "../i18n/uiTexts";
import {
  buildUpdateGeocache, createForm, editForm, filledUserDataCount, validateForm, type CacheForm, type EditTab, type UpdateGeocache,
} from "./cacheEditModel";
import { CacheEditGeneralTab } from "./CacheEditGeneralTab";
import { CacheEditTextTab, CacheEditUserDataTab } from "./CacheEditTextTabs";
import { WaypointEditor } from "./WaypointEditor";

/** An attribute row as stored for the cache; its name is kept for ids the catalogue does not know. */
export interface StoredAttribute {
  attributeId: number;
  name: string;
}

export interface CacheEditDialogProps {
  /** The cache's full record as `get_cache_detail` answers it; never a row of the list. */
  cache: CacheRecord | null;
  storedAttributes?: readonly StoredAttribute[];
  createMode?: boolean;
  existingGcCodes?: readonly string[];
  initialTab?: EditTab;
  lang: string;
  t: UiTextTable;
  onSave: (data: UpdateGeocache) => Promise<void>;
  onWaypointsChanged: () => void;
  onToast: (kind: ToastKind, text: string) => void;
  onClose: () => void;
}

const NONE: readonly never[] = [];

/** The cache editor; shown in create mode or while a cache is given, and fresh on each opening. */
export function CacheEditDialog(props: CacheEditDialogProps) {
  const { cache, createMode = false, initialTab = "general" } = props;
  const opening = useRef(0);
  const key = useMemo(() => ++opening.current, [cache, createMode, initialTab]);
  if (!createMode && !cache) return null;
  return <CacheEditForm key={key} {...props} cache={createMode ? null : cache} createMode={createMode} initialTab={createMode && initialTab === "waypoints" ? "general" : initialTab} />;
}

function TabButton({ tab, active, label, badge, onPick }: { tab: EditTab; active: boolean; label: string; badge: number; onPick: (tab: EditTab) => void }) {
  return (
    <button type="button" className={active ? "edit-tab-btn active" : "edit-tab-btn"} data-testid={`edit-tab-btn-${tab}`} onClick={() => onPick(tab)}>
      {label}
      {badge > 0 && <span className="tab-count">{badge}</span>}
    </button>
  );
}

function CacheEditForm(p: CacheEditDialogProps & { createMode: boolean; initialTab: EditTab }) {
  const { cache, createMode, t } = p;
  const existing = p.existingGcCodes ?? NONE;
  const [form, setForm] = useState<CacheForm>(() => (cache ? editForm(cache) : createForm()));
  const [tab, setTab] = useState<EditTab>(p.initialTab);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const storedNames = useMemo(() => new Map((p.storedAttributes ?? NONE).map((a) => [a.attributeId, a.name])), [p.storedAttributes]);

  const close = () => {
    if (!saving) p.onClose();
  };
  useEscapeKey(true, close);

  const submit = async (e?: FormEvent) => {
    e?.preventDefault();
    if (saving) return;
    const problem = validateForm(form, createMode, existing, t);
    if (problem) {
      setTab("general");
      setError(problem);
      return;
    }
    setError(null);
    setSaving(true);
    try {
      await p.onSave(buildUpdateGeocache(form, { createMode, gcCode: cache?.gcCode ?? "", storedAttributeNames: storedNames }));
    } catch (err) {
      setError(errorText(err));
      setSaving(false);
      return;
    }
    setSaving(false);
    p.onClose();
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
    <ModalBackdrop id="edit-cache-backdrop" onPress={close}>
      <div className="modal-card edit-cache-modal" role="dialog" aria-modal="true" aria-labelledby="edit-cache-title" data-testid="cache-edit-dialog">
        <ModalTitleBar titleId="edit-cache-title" icon={cache ? Pencil : Plus} closeLabel={t.close} onClose={close}>
          {cache ? t.editModalTitle(cache.gcCode) : t.createCacheModalTitle}
        </ModalTitleBar>
        <div className="edit-tabs edit-modal-tabs">
          {tabs.map(([id, label, badge]) => (
            <TabButton key={id} tab={id} active={tab === id} label={label} badge={badge} onPick={setTab} />
          ))}
        </div>
        <form className="edit-modal-form" onSubmit={(e) => void submit(e)} noValidate>
          <div className="edit-modal-body">
            {tab === "general" && <CacheEditGeneralTab {...tabProps} createMode={createMode} existingGcCodes={existing} />}
            {tab === "waypoints" && cache && <WaypointEditor cache={cache} t={t} onWaypointsChanged={p.onWaypointsChanged} onToast={p.onToast} />}
            {tab === "attributes" && (
              <div className="edit-tab-panel" data-testid="edit-tab-attributes">
                <div className="userdata-hint">{t.editAttributesHint}</div>
                <AttributePicker selected={form.attributes} onChange={(attributes) => setForm((f) => ({ ...f, attributes }))} lang={p.lang} t={t} maxListHeight={360} />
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
      </div>
    </ModalBackdrop>
  );
}
