import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { Calculator, Check, Copy } from "lucide-react";
import type { CacheRecord } from "../domain/cacheRecord";
import { errorText } from "../host/errorText";
import { formatDdm, formatDecimalCoords, type LatLon } from "../domain/coordinates";
import { formatDms, formatUtm, parseAnyCoordinates, projectWaypoint, reverseBearing } from "../domain/coordinateFormats";
import { haversineKm, initialBearing } from "../domain/geo";
import { formatBearing, formatDistance } from "../domain/numbers";
import { atbash, caesarShift, letterValueStats, looksLikeMorse, mirrorText, morseDecode, morseEncode, type UmlautMode } from "../domain/puzzles";
import { rot13Text } from "../domain/text";
import { invoke } from "../host/adapter";
import { Dialog } from "../ui/dialog/Dialog";
import { useRememberedState } from "../ui/dialog/useRememberedState";
import { useLanguage, useTexts } from "../ui/context/TextsContext";
import { useShowToast } from "../ui/context/ToastContext";
import { DialogTitleBar } from "../ui/dialog/DialogTitleBar";
import type { UiTextTable } from "../i18n/uiTexts";
import { freeProjectionPrefix, projectionWaypointRequest, typedNumber } from "./projectionWaypoint";

export interface MysteryCalculatorDialogProps {
  selectedCache: CacheRecord | null;
  homeCoords: LatLon | null;
  hasActiveDb: boolean;
  onWaypointsChanged: () => void;
  onClose: () => void;
}

type Tab = "converter" | "projection" | "ciphers";
const COPIED_MS = 1500;

function useCopy() {
  const [copiedKey, setCopiedKey] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);
  const copy = (key: string, value: string) => {
    navigator.clipboard?.writeText(value).then(
      () => {
        setCopiedKey(key);
        if (timer.current) clearTimeout(timer.current);
        timer.current = setTimeout(() => setCopiedKey(null), COPIED_MS);
      },
      () => undefined,
    );
  };
  return { copiedKey, copy };
}

type CopyFn = ReturnType<typeof useCopy>;

function ResultCard({ id, label, value, copier }: { id: string; label: string; value: string; copier: CopyFn }) {
  return (
    <div className="calc-card" data-card={id}>
      <div className="calc-card-label">{label}</div>
      <div className="calc-card-value mono">{value}</div>
      <button type="button" className="icon-btn" aria-label={label} onClick={() => copier.copy(id, value)}>
        {copier.copiedKey === id ? <Check size={13} aria-hidden /> : <Copy size={13} aria-hidden />}
      </button>
    </div>
  );
}

function FourCards({ point, prefix, t, copier }: { point: LatLon; prefix: string; t: UiTextTable; copier: CopyFn }) {
  return (
    <div className="calc-cards" data-testid={`${prefix}-cards`}>
      <ResultCard id={`${prefix}-ddm`} label={t.mysteryFormatDdm} value={formatDdm(point.lat, point.lon)} copier={copier} />
      <ResultCard id={`${prefix}-dd`} label={t.mysteryFormatDd} value={formatDecimalCoords(point.lat, point.lon)} copier={copier} />
      <ResultCard id={`${prefix}-dms`} label={t.mysteryFormatDms} value={formatDms(point.lat, point.lon)} copier={copier} />
      <ResultCard id={`${prefix}-utm`} label={t.mysteryFormatUtm} value={formatUtm(point.lat, point.lon)} copier={copier} />
    </div>
  );
}

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="calc-field">
      <span>{label}</span>
      {children}
    </label>
  );
}

/** The coordinate converter, waypoint projection and puzzle helpers. Nothing typed is ever run. */
export function MysteryCalculatorDialog(props: MysteryCalculatorDialogProps) {
  const { selectedCache, homeCoords, onClose } = props;
  const t = useTexts();
  const lang = useLanguage();
  const onToast = useShowToast();
  const cachePoint = selectedCache && Number.isFinite(selectedCache.lat) && Number.isFinite(selectedCache.lon) ? selectedCache : null;
  const prefill = cachePoint ? formatDdm(cachePoint.lat, cachePoint.lon) : homeCoords ? formatDdm(homeCoords.lat, homeCoords.lon) : "";
  // Everything typed is kept between openings; the empty coordinate fields are filled on every opening.
  const [tab, setTab] = useRememberedState<Tab>("calculator.tab", "converter");
  const [input, setInput] = useRememberedState("calculator.input", "");
  const [start, setStart] = useRememberedState("calculator.start", "");
  const [distance, setDistance] = useRememberedState("calculator.distance", "150");
  const [unit, setUnit] = useRememberedState<"m" | "km">("calculator.unit", "m");
  const [bearing, setBearing] = useRememberedState("calculator.bearing", "90");
  const [pointA, setPointA] = useRememberedState("calculator.pointA", "");
  const [pointB, setPointB] = useRememberedState("calculator.pointB", "");
  const [text, setText] = useRememberedState("calculator.text", "");
  const [umlauts, setUmlauts] = useRememberedState<UmlautMode>("calculator.umlauts", "standard");
  const [shift, setShift] = useRememberedState("calculator.shift", 3);
  const [allShifts, setAllShifts] = useRememberedState("calculator.allShifts", false);
  const [saving, setSaving] = useState(false);
  const copier = useCopy();

  useEffect(() => {
    if (prefill === "") return;
    setInput((v) => (v === "" ? prefill : v));
    setStart((v) => (v === "" ? prefill : v));
    setPointA((v) => (v === "" ? prefill : v));
  }, [prefill, setInput, setStart, setPointA]);

  const converted = useMemo(() => parseAnyCoordinates(input), [input]);
  const startPoint = useMemo(() => parseAnyCoordinates(start), [start]);
  const projected = useMemo(() => {
    const d = typedNumber(distance);
    const b = typedNumber(bearing);
    if (!startPoint || d === null || d < 0 || b === null) return null;
    return projectWaypoint(startPoint.lat, startPoint.lon, unit === "km" ? d * 1000 : d, b);
  }, [startPoint, distance, unit, bearing]);
  const a = useMemo(() => parseAnyCoordinates(pointA), [pointA]);
  const b = useMemo(() => parseAnyCoordinates(pointB), [pointB]);
  const stats = useMemo(() => letterValueStats(text, umlauts), [text, umlauts]);

  if (!open) return null;

  const quick = (set: (v: string) => void) => (
    <span className="calc-quick">
      {cachePoint && (
        <button type="button" className="btn btn-small" onClick={() => set(formatDdm(cachePoint.lat, cachePoint.lon))}>
          {t.mysteryUseSelectedCache(cachePoint.gcCode)}
        </button>
      )}
      {homeCoords && (
        <button type="button" className="btn btn-small" onClick={() => set(formatDdm(homeCoords.lat, homeCoords.lon))}>
          {t.mysteryUseHome}
        </button>
      )}
    </span>
  );

  const saveProjection = async () => {
    if (!projected || !selectedCache) return;
    setSaving(true);
    try {
      const existing = await invoke("get_waypoints", { parentGcCode: selectedCache.gcCode });
      const prefix = freeProjectionPrefix(selectedCache.gcCode, Date.now() % 100, (existing ?? []).map((w) => w.code));
      if (!prefix) {
        onToast("error", t.mysteryProjNoFreeCode);
        return;
      }
      const data = projectionWaypointRequest({
        gcCode: selectedCache.gcCode,
        prefix,
        nameDefault: t.mysteryProjWpNameDefault,
        startText: start,
        distanceText: distance,
        unit,
        bearingText: bearing,
        lat: projected.lat,
        lon: projected.lon,
      });
      const saved = await invoke("save_waypoint", { data });
      props.onWaypointsChanged();
      onToast("success", t.toastWpSaved(saved?.code ?? data.code));
    } catch (e) {
      onToast("error", errorText(e));
    } finally {
      setSaving(false);
    }
  };

  const morse = looksLikeMorse(text);
  const forward = a && b ? initialBearing(a.lat, a.lon, b.lat, b.lon) : null;

  return (
    <Dialog backdropId="calc-backdrop" className="modal-card calc-modal" titleId="calc-title" cardProps={{ "data-testid": "calculator-dialog" }} onClose={onClose}>
        <DialogTitleBar titleId="calc-title" icon={Calculator} closeLabel={t.close}>
            {t.mysteryTitle}
        </DialogTitleBar>
        <div className="calc-tabs" role="tablist">
          {(
            [
              ["converter", t.mysteryTabConverter],
              ["projection", t.mysteryTabProjection],
              ["ciphers", t.mysteryTabCiphers],
            ] as Array<[Tab, string]>
          ).map(([id, label]) => (
            <button key={id} type="button" role="tab" aria-selected={tab === id} data-tab={id} className={`tab-btn${tab === id ? " active" : ""}`} onClick={() => setTab(id)}>
              {label}
            </button>
          ))}
        </div>
        <div className="calc-body">
          {tab === "converter" && (
            <>
              <Field label={t.mysteryInputCoordsLabel}>
                <input className="input" data-testid="calc-input" value={input} placeholder={t.mysteryInputCoordsPlaceholder} onChange={(e) => setInput(e.target.value)} />
              </Field>
              {quick(setInput)}
              {converted ? (
                <FourCards point={converted} prefix="conv" t={t} copier={copier} />
              ) : (
                input.trim() !== "" && <p className="calc-hint">{t.mysteryCoordsInvalidHint}</p>
              )}
            </>
          )}
          {tab === "projection" && (
            <>
              <h4>{t.mysteryProjSection}</h4>
              <Field label={t.mysteryProjStartLabel}>
                <input className="input" data-testid="calc-start" value={start} onChange={(e) => setStart(e.target.value)} />
              </Field>
              {quick(setStart)}
              <div className="calc-row">
                <Field label={t.wpProjectDistLabel}>
                  <input className="input" data-testid="calc-distance" inputMode="decimal" value={distance} onChange={(e) => setDistance(e.target.value)} />
                </Field>
                <select className="input" value={unit} aria-label={t.wpProjectDistLabel} onChange={(e) => setUnit(e.target.value === "km" ? "km" : "m")}>
                  <option value="m">m</option>
                  <option value="km">km</option>
                </select>
                <Field label={t.wpProjectBearingLabel}>
                  <input className="input" data-testid="calc-bearing" inputMode="decimal" value={bearing} onChange={(e) => setBearing(e.target.value)} />
                </Field>
              </div>
              {projected && (
                <>
                  <div className="calc-subtitle">{t.mysteryProjResultLabel}</div>
                  <FourCards point={projected} prefix="proj" t={t} copier={copier} />
                  {selectedCache && props.hasActiveDb && (
                    <button type="button" className="btn btn-primary btn-small" data-testid="calc-save-wp" disabled={saving} onClick={() => void saveProjection()}>
                      {t.mysteryProjSaveWpBtn(selectedCache.gcCode)}
                    </button>
                  )}
                </>
              )}
              <h4>{t.mysteryDistSection}</h4>
              <div className="calc-row">
                <Field label={t.mysteryDistPointA}>
                  <input className="input" value={pointA} placeholder="N 50° 06.654 E 008° 40.926" onChange={(e) => setPointA(e.target.value)} />
                </Field>
                <Field label={t.mysteryDistPointB}>
                  <input className="input" value={pointB} placeholder="N 50° 07.120 E 008° 42.300" onChange={(e) => setPointB(e.target.value)} />
                </Field>
              </div>
              {a && b && forward !== null && (
                <div className="calc-cards" data-testid="dist-cards">
                  <ResultCard id="dist" label={t.detailDistance} value={formatDistance(haversineKm(a.lat, a.lon, b.lat, b.lon), lang)} copier={copier} />
                  <ResultCard id="fwd" label={t.mysteryDistForward} value={formatBearing(forward, lang)} copier={copier} />
                  <ResultCard id="back" label={t.mysteryDistBack} value={formatBearing(reverseBearing(forward), lang)} copier={copier} />
                </div>
              )}
            </>
          )}
          {tab === "ciphers" && (
            <>
              <Field label={t.mysteryTextLabel}>
                <textarea className="input" data-testid="calc-text" rows={3} value={text} placeholder={t.mysteryTextPlaceholder} onChange={(e) => setText(e.target.value)} />
              </Field>
              <div className="calc-row">
                {(["standard", "expand"] as UmlautMode[]).map((mode) => (
                  <button key={mode} type="button" className={`btn btn-small${umlauts === mode ? " is-active" : ""}`} onClick={() => setUmlauts(mode)}>
                    {mode === "standard" ? t.mysteryUmlautStandard : t.mysteryUmlautExpand}
                  </button>
                ))}
              </div>
              <div className="calc-figures" data-testid="calc-figures">
                <span>{t.mysteryBwwLabel}: <strong data-figure="bww">{stats.bww}</strong></span>
                <span>{t.mysteryCrossSumLabel}: <strong>{stats.crossSum}</strong></span>
                <span>{t.mysteryIterCrossSumLabel}: <strong>{stats.iterCrossSum}</strong></span>
                <span>{t.mysteryRevBwwLabel}: <strong>{stats.reverseBww}</strong></span>
                <span>{t.mysteryDigitSumLabel}: <strong>{stats.digitSum}</strong></span>
                <span>{t.mysteryStatsLabel}: <strong>{stats.letterCount} / {stats.charCount} / {stats.wordCount}</strong></span>
              </div>
              {text.trim() !== "" && (
                <div className="calc-cards">
                  {morse && <ResultCard id="morse-decode" label={t.mysteryMorseDecodeLabel} value={morseDecode(text)} copier={copier} />}
                  <ResultCard id="rot13" label={t.mysteryRot13Label} value={rot13Text(text)} copier={copier} />
                  <ResultCard id="caesar" label={`${t.mysteryCaesarLabel} (+${shift})`} value={caesarShift(text, shift)} copier={copier} />
                  <div className="calc-row">
                    <input type="range" min={1} max={25} value={shift} aria-label={t.mysteryCaesarLabel} onChange={(e) => setShift(Number(e.target.value))} />
                    <label>
                      <input type="checkbox" checked={allShifts} onChange={(e) => setAllShifts(e.target.checked)} /> {t.mysteryCaesarAllToggle}
                    </label>
                  </div>
                  {allShifts && (
                    <ol className="calc-shifts">
                      {Array.from({ length: 25 }, (_, i) => (
                        <li key={i}>
                          <span className="mono">+{i + 1}</span> {caesarShift(text, i + 1)}
                        </li>
                      ))}
                    </ol>
                  )}
                  <ResultCard id="atbash" label={t.mysteryAtbashLabel} value={atbash(text)} copier={copier} />
                  <ResultCard id="mirror" label={t.mysteryMirrorLabel} value={mirrorText(text)} copier={copier} />
                  {!morse && <ResultCard id="morse-encode" label={t.mysteryMorseEncodeLabel} value={morseEncode(text)} copier={copier} />}
                </div>
              )}
            </>
          )}
        </div>
    </Dialog>
  );
}
