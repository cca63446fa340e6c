import { useCallback, useEffect, useRef, useState } from "react";
import { Compass, MapPin, Pencil, Plus, Trash2 } from "lucide-react";
import type { CacheRecord } from "../domain/cacheRecord";
import { errorText } from "../host/errorText";
import { useShowToast } from "../ui/context/ToastContext";
import { formatDdm } from "../domain/coordinates";
import { parseAnyCoordinates } from "../domain/coordinateFormats";
import { invoke, message } from "../host/adapter";
import { derivedCodeHint, editWaypointForm, initialProjection, newWaypointForm, PROJECT_FROM_CACHE, projectedCoords, saveWaypointRequest, waypointTypes, type Projection, type WaypointForm } from "./waypointModel";
import { optionsWith } from "./cacheEditModel";
import { useTexts } from "../ui/context/TextsContext";
import type { StoredWaypoint } from "../domain/waypoints";

interface Props {
  cache: CacheRecord;
  onWaypointsChanged: () => void;
}

interface OpenForm {
  values: WaypointForm;
  /** The stored waypoint being edited; null for a new one. */
  original: StoredWaypoint | null;
}

/**
 * The waypoints tab: the cache's child waypoints with a form to add, change,
 * project and delete them. Each change is stored at once by its own command.
 */
export function WaypointEditor({ cache, onWaypointsChanged }: Props) {
  const t = useTexts();
  const onToast = useShowToast();
  const [waypoints, setWaypoints] = useState<StoredWaypoint[]>([]);
  const [loading, setLoading] = useState(true);
  const [form, setForm] = useState<OpenForm | null>(null);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [projectOpen, setProjectOpen] = useState(false);
  const [projection, setProjection] = useState<Projection>(initialProjection);
  const loadSeq = useRef(0);
  const code = cache.gcCode;

  /** Loads the list; an answer overtaken by a newer load or by leaving the tab is dropped. */
  const load = useCallback(async () => {
    const seq = ++loadSeq.current;
    setLoading(true);
    let list: StoredWaypoint[] = [];
    try {
      const answer = await invoke("get_waypoints", { parentGcCode: code });
      list = Array.isArray(answer) ? answer : [];
    } catch {
      list = [];
    }
    if (seq !== loadSeq.current) return;
    setWaypoints(list);
    setLoading(false);
  }, [code]);

  useEffect(() => {
    void load();
    return () => {
      loadSeq.current += 1;
    };
  }, [load]);

  const openForm = (next: OpenForm) => {
    setForm(next);
    setProjectOpen(false);
    setProjection((p) => ({ ...p, start: PROJECT_FROM_CACHE }));
    setError(null);
  };
  const closeForm = () => setForm(null);
  const setValues = (patch: Partial<WaypointForm>) => setForm((f) => (f ? { ...f, values: { ...f.values, ...patch } } : f));

  const parsed = form ? parseAnyCoordinates(form.values.coords) : null;

  const save = async () => {
    if (!form || saving) return;
    const point = parseAnyCoordinates(form.values.coords);
    if (!point) {
      setError(t.wpErrCoords);
      return;
    }
    setSaving(true);
    try {
      const saved = await invoke("save_waypoint", { data: saveWaypointRequest(form.values, point, code, form.original) });
      await load();
      setForm(null);
      onWaypointsChanged();
      onToast("success", t.toastWpSaved(saved?.code ?? form.values.code.trim()));
    } catch (e) {
      setError(errorText(e));
    } finally {
      setSaving(false);
    }
  };

  const remove = async (w: StoredWaypoint) => {
    const ok = await message(t.wpErrDeleteConfirm(w.code), {
      title: t.editTabWaypoints,
      kind: "warning",
      buttons: "OkCancel",
      okLabel: t.confirmDeleteOk,
      cancelLabel: t.cancel,
    }).catch(() => false);
    if (!ok) return;
    try {
      await invoke("delete_waypoint", { code: w.code, parentGcCode: code });
    } catch (e) {
      onToast("error", errorText(e));
      return;
    }
    await load();
    setForm((f) => (f?.original?.code === w.code ? null : f));
    onWaypointsChanged();
    onToast("success", t.toastWpDeleted(w.code));
  };

  const applyProjection = () => {
    const text = projectedCoords(projection, cache, waypoints);
    if (text === null) return;
    setValues({ coords: text });
    setProjectOpen(false);
    setError(null);
  };

  return (
    <div className="wp-editor-wrap" data-testid="wp-editor">
      <div className="wp-editor-header">
        <span className="form-section-title">{t.detailWaypoints(waypoints.length)}</span>
        <button type="button" className="btn btn-secondary btn-sm" data-testid="wp-add" onClick={() => openForm({ values: newWaypointForm(cache), original: null })}>
          <Plus size={14} aria-hidden />
          {t.wpAddBtn}
        </button>
      </div>
      {loading ? (
        <div className="wp-editor-notice">{t.loadingWaypoints}</div>
      ) : waypoints.length === 0 ? (
        <div className="wp-editor-notice">{t.wpEmptyNotice}</div>
      ) : (
        <div className="wp-editor-list">
          {waypoints.map((w) => (
            <div key={w.code} className={form?.original?.code === w.code ? "wp-editor-card editing" : "wp-editor-card"} data-testid={`wp-card-${w.code}`}>
              <div className="wp-editor-card-main">
                <div className="wp-editor-card-top">
                  <span className="mono wp-code">
                    <MapPin size={12} aria-hidden /> {w.code}
                  </span>
                  <span className="wp-type-badge">{w.waypointType}</span>
                  <span className="wp-name">{w.name}</span>
                </div>
                <div className="mono wp-editor-coords">{formatDdm(w.lat, w.lon)}</div>
                {w.comment && <div className="wp-comment">{w.comment}</div>}
              </div>
              <div className="wp-editor-card-actions">
                <button type="button" className="icon-btn" title={t.edit} aria-label={t.edit} data-testid={`wp-edit-${w.code}`} onClick={() => openForm({ values: editWaypointForm(w), original: w })}>
                  <Pencil size={14} aria-hidden />
                </button>
                <button type="button" className="icon-btn danger" title={t.remove} aria-label={t.remove} data-testid={`wp-delete-${w.code}`} onClick={() => void remove(w)}>
                  <Trash2 size={14} aria-hidden />
                </button>
              </div>
            </div>
          ))}
        </div>
      )}
      {form && (
        <div className="wp-editor-form" data-testid="wp-form">
          <div className="wp-editor-form-title">{form.original ? t.wpEditTitle(form.original.code) : t.wpNewTitle}</div>
          <div className="form-grid-2">
            <label className="form-field">
              <span className="modal-label">{t.wpFieldPrefix}</span>
              <input className="modal-input" data-testid="wp-prefix" maxLength={4} placeholder="PK / S1 / FN" value={form.values.prefix} onChange={(e) => setValues({ prefix: e.target.value.toUpperCase().slice(0, 4) })} />
            </label>
            <label className="form-field">
              <span className="modal-label">{t.wpFieldCode}</span>
              <input className="modal-input mono" data-testid="wp-code" placeholder={derivedCodeHint(form.values.prefix, code)} value={form.values.code} onChange={(e) => setValues({ code: e.target.value.toUpperCase() })} />
            </label>
            <label className="form-field">
              <span className="modal-label">{t.wpFieldType}</span>
              <select className="filter-select" data-testid="wp-type" value={form.values.waypointType} onChange={(e) => setValues({ waypointType: e.target.value })}>
                {optionsWith(waypointTypes, form.values.waypointType).map((o) => (
                  <option key={o} value={o}>
                    {o}
                  </option>
                ))}
              </select>
            </label>
            <label className="form-field">
              <span className="modal-label">{t.wpFieldName}</span>
              <input className="modal-input" data-testid="wp-name" placeholder="Stage 1 / Parkplatz / Final" value={form.values.name} onChange={(e) => setValues({ name: e.target.value })} />
            </label>
            <label className="form-field span-2">
              <span className="modal-label">{t.wpFieldCoords}</span>
              <input
                className="modal-input mono"
                data-testid="wp-coords"
                placeholder="N 50° 06.654 E 008° 40.926"
                value={form.values.coords}
                onChange={(e) => {
                  setValues({ coords: e.target.value });
                  setError(null);
                }}
              />
              {parsed && <span className="coord-preview-inline mono">{formatDdm(parsed.lat, parsed.lon)}</span>}
            </label>
            <label className="form-field span-2">
              <span className="modal-label">{t.wpFieldComment}</span>
              <textarea className="modal-input" data-testid="wp-comment" rows={2} value={form.values.comment} onChange={(e) => setValues({ comment: e.target.value })} />
            </label>
          </div>
          <button type="button" className="btn btn-link btn-sm" data-testid="wp-project-toggle" onClick={() => setProjectOpen((o) => !o)}>
            <Compass size={14} aria-hidden />
            {t.wpProjectToggle}
          </button>
          {projectOpen && (
            <ProjectionBox cacheCode={code} waypoints={waypoints} projection={projection} onChange={setProjection} onApply={applyProjection} />
          )}
          {error && <div className="modal-error" data-testid="wp-error">{error}</div>}
          <div className="wp-editor-form-actions">
            <button type="button" className="btn btn-secondary btn-sm" onClick={closeForm}>
              {t.cancel}
            </button>
            <button type="button" className="btn btn-primary btn-sm" data-testid="wp-save" disabled={saving || !parsed} onClick={() => void save()}>
              {saving ? t.saving : t.wpSaveBtn}
            </button>
          </div>
        </div>
      )}
    </div>
  );
}

interface ProjectionProps {
  cacheCode: string;
  waypoints: readonly StoredWaypoint[];
  projection: Projection;
  onChange: (p: Projection) => void;
  onApply: () => void;
}

function ProjectionBox({ cacheCode, waypoints, projection: p, onChange, onApply }: ProjectionProps) {
  const t = useTexts();
  const set = (patch: Partial<Projection>) => onChange({ ...p, ...patch });
  return (
    <div className="wp-proj-box" data-testid="wp-proj-box">
      <label className="form-field">
        <span className="modal-label">{t.wpProjectStartLabel}</span>
        <select className="filter-select" data-testid="wp-proj-start" value={p.start} onChange={(e) => set({ start: e.target.value })}>
          <option value={PROJECT_FROM_CACHE}>{`${t.wpProjectStartCache} (${cacheCode})`}</option>
          {waypoints.map((w) => (
            <option key={w.code} value={w.code}>{`${w.code} – ${w.name}`}</option>
          ))}
        </select>
      </label>
      <div className="wp-proj-row">
        <label className="form-field">
          <span className="modal-label">{t.wpProjectDistLabel}</span>
          <input className="modal-input" type="number" min={0} data-testid="wp-proj-distance" value={p.distance} onChange={(e) => set({ distance: e.target.value })} />
        </label>
        <select className="filter-select" data-testid="wp-proj-unit" aria-label={t.wpProjectDistLabel} value={p.unit} onChange={(e) => set({ unit: e.target.value === "km" ? "km" : "m" })}>
          <option value="m">m</option>
          <option value="km">km</option>
        </select>
        <label className="form-field">
          <span className="modal-label">{t.wpProjectBearingLabel}</span>
          <input className="modal-input" type="number" min={0} max={360} data-testid="wp-proj-bearing" value={p.bearing} onChange={(e) => set({ bearing: e.target.value })} />
        </label>
        <button type="button" className="btn btn-secondary btn-sm" data-testid="wp-proj-apply" onClick={onApply}>
          {t.wpProjectApplyBtn}
        </button>
      </div>
    </div>
  );
}
