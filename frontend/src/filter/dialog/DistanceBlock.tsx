import { Compass, House, MapPin } from "lucide-react";
import { formatDdm, parseCoordinates } from "../../domain/coordinates";
import { isDistanceFilterActive } from "../compareFilters";
import type { FilterState, HomePoint } from "../filterState";
import { ChipRow, ClearLink, NumberField, readNonNegative, type UpdateFilter } from "./fields";
import { useTexts } from "../../ui/context/TextsContext";

const QUICK_RADII_KM = [5, 10, 25, 50, 100];

interface Props {
  filter: FilterState;
  customText: string;
  homeCoords: HomePoint | null;
  update: UpdateFilter;
  onCustomTextChange: (text: string) => void;
  onOpenSettings?: () => void;
}

export function DistanceBlock({ filter: f, customText, homeCoords, update, onCustomTextChange, onOpenSettings }: Props) {
  const t = useTexts();
  const custom = f.distanceCenterMode === "custom";
  const hasCentre = f.distanceCenterLat !== null && f.distanceCenterLon !== null;
  const typeCustom = (text: string) => {
    onCustomTextChange(text);
    const point = parseCoordinates(text);
    update({ distanceCenterMode: "custom", distanceCenterLat: point?.lat ?? null, distanceCenterLon: point?.lon ?? null, distanceCenterLabel: "" });
  };
  const clear = () => {
    onCustomTextChange("");
    update({ distanceCenterMode: "home", distanceCenterLat: null, distanceCenterLon: null, distanceCenterLabel: "", minDistanceKm: null, maxDistanceKm: null });
  };
  return (
    <div className="filter-section">
      <div className="distance-filter-box">
        <div className="filter-section-head">
          <h4 className="filter-section-title">
            <Compass size={14} aria-hidden /> {t.filterSectionDistance}
          </h4>
          {(isDistanceFilterActive(f) || custom) && <ClearLink label={t.filterDistanceClear} onClick={clear} />}
        </div>
        <div className="segmented-control distance-center-switch">
          <button type="button" className={`segmented-btn${!custom ? " active" : ""}`} onClick={() => update({ distanceCenterMode: "home" })}>
            <House size={13} aria-hidden />
            {t.filterDistanceCenterHome}
          </button>
          <button type="button" className={`segmented-btn${custom ? " active" : ""}`} onClick={() => update({ distanceCenterMode: "custom" })}>
            <MapPin size={13} aria-hidden />
            {t.filterDistanceCenterCustom}
          </button>
        </div>
        {!custom ? (
          homeCoords ? (
            <div className="distance-center-preview mono">{formatDdm(homeCoords.lat, homeCoords.lon)}</div>
          ) : (
            <div className="distance-home-missing">
              {t.filterDistanceHomeMissing}
              {onOpenSettings && <ClearLink label={t.filterDistanceOpenSettings} onClick={onOpenSettings} />}
            </div>
          )
        ) : (
          <div className="distance-custom-input-wrap">
            <input
              id="filter-dist-center"
              type="text"
              className="modal-input"
              autoComplete="off"
              spellCheck={false}
              placeholder={t.filterDistanceCustomPlaceholder}
              value={customText}
              onChange={(e) => typeCustom(e.target.value)}
            />
            {f.distanceCenterLabel && hasCentre && (
              <div className="distance-center-preview">
                {f.distanceCenterLabel} ({formatDdm(f.distanceCenterLat as number, f.distanceCenterLon as number)})
              </div>
            )}
            {customText.trim() !== "" && !hasCentre && <div className="modal-error filter-field-error">{t.filterDistanceCustomInvalid}</div>}
          </div>
        )}
        <div className="form-grid-2">
          <NumberField id="filter-dist-min" label={t.filterDistanceMin} min={0} step="any" placeholder="0" read={readNonNegative} value={f.minDistanceKm} onChange={(minDistanceKm) => update({ minDistanceKm })} />
          <NumberField id="filter-dist-max" label={t.filterDistanceMax} min={0} step="any" placeholder="∞" read={readNonNegative} value={f.maxDistanceKm} onChange={(maxDistanceKm) => update({ maxDistanceKm })} />
        </div>
        <div className="distance-presets-row">
          <span className="distance-presets-label">{t.filterDistancePresets}</span>
          <ChipRow values={QUICK_RADII_KM} value={f.maxDistanceKm} label={(km) => `${km} km`} onChange={(maxDistanceKm) => update({ maxDistanceKm })} />
        </div>
      </div>
    </div>
  );
}
